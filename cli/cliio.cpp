/*
 * Lets code that expects dialogs run from a command line, and writes results so that a loss is
 * noticed. A dialog's texts go to the error stream and it is answered at once. Result bytes go
 * through a writer whose success flag, once false, stays false and blocks later writes, until the
 * final check reports it.
 */
#include "cliio.h"

#include "core/reorder/reorder.h"
#include "core/text/localisation.h"
#include "core/text/scenerytext.h"
#include "core/text/textpieces.h"

#include <QFileDevice>
#include <QTextStream>

#include <algorithm>

namespace kv::cli {

qint16 CliIO::MyDialogBox(const MessageBoxRequest& request)
{
    m_shown.append({request.message, request.explanation});
    m_err << request.message << '\n';
    if (!request.explanation.isEmpty())
        m_err << request.explanation << '\n';
    m_err << '\n';
    m_err.flush();
    return DialogAction;
}

void CliIO::internalError(const QString& text)
{
    m_err << text << '\n' << '\n';
    m_err.flush();
}

} // namespace kv::cli

namespace kv::cli {

void OutputWriter::write(const QByteArray& bytes)
{
    m_written = m_written && m_out.write(bytes) == bytes.size();
}

void OutputWriter::write(QStringView text)
{
    constexpr qsizetype Slice = 1 << 16;
    qsizetype at = 0;
    while (m_written && at < text.size()) {
        qsizetype size = std::min(Slice, text.size() - at);
        // With 70000 UTF-16 units, the first slice is 65536 long; if its last unit is a high
        // surrogate, it shrinks to 65535 and the pair opens the next slice. Converted apart, the
        // two halves would be lost.
        if (at + size < text.size() && text.at(at + size - 1).isHighSurrogate())
            --size; // a surrogate pair stays whole
        write(text.sliced(at, size).toUtf8());
        at += size;
    }
}

bool OutputWriter::finish(QTextStream& err)
{
    // The flush comes first in the test so that buffered bytes go out even after a failed write.
    if (auto* file = qobject_cast<QFileDevice*>(&m_out))
        m_written = file->flush() && m_written;
    if (!m_written) {
        err << filled(Localisation::Cli_SortieImposs(), {m_out.errorString()}) << '\n';
        err.flush();
    }
    return m_written;
}

QString filled(const QString& text, const QStringList& values)
{
    // One stream for the run: the texts are many, an internal error is rare (and flushed).
    static QTextStream err(stderr);
    static CliIO io(err);
    return FillPlaceholders(text, values, io);
}

void reportErrorTexts(const SceneryTexts& texts, QTextStream& err)
{
    for (const QString* text : {&texts.TextModel, &texts.TextSrcSpack}) {
        if (isErrorText(*text))
            err << *text << '\n' << '\n';
    }
}

} // namespace kv::cli
