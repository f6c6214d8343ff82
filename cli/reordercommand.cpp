/*
 * Runs the reordering without a window and writes the new list, or a JSON object with the texts,
 * the marked offsets and the dialogs. buildResult fills the texts while CliIO collects the
 * dialogs, and the exit status is drawn from both before anything is written.
 */
#include "reordercommand.h"

#include "cliio.h"
#include "core/reorder/run.h"
#include "inputs.h"

#include <QFileDevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv::cli {
namespace {

// Offsets counted in UTF-16 units, as the texts hold them, turned into code points.
QJsonArray codePointOffsets(const QString& text, const OffsetList& offsets)
{
    // A sorted copy lets one pass over the text serve all the offsets.
    OffsetList sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    QHash<qint64, qint64> converted;
    qint64 position = 0;
    qint64 surrogates = 0;
    for (const qint64 offset : sorted) {
        // An offset past the end stops the walk at the end of the text instead of reading beyond
        // it.
        const qint64 end = std::min<qint64>(offset, text.size());
        for (; position < end; ++position) {
            if (text.at(position).isLowSurrogate())
                ++surrogates;
        }
        // Each pair has one low surrogate, so subtracting those before the offset leaves code
        // points. In "a", an emoji, "b", the "b" is at unit 3 with one low surrogate before it,
        // which gives 2.
        converted.insert(offset, offset - surrogates);
    }
    QJsonArray result;
    // Goes over the unsorted list, so the caller's order and duplicates are kept.
    for (const qint64 offset : offsets)
        result.append(converted.value(offset));
    return result;
}

} // namespace

int runReorder(const CommandOptions& options, QIODevice& out, QTextStream& err)
{
    const std::optional<QString> iniPath = sceneryIniPath(options.ini, err);
    if (!iniPath)
        return ExitFailed;
    CliIO io(err);
    SceneryTexts texts;
    const bool built = buildResult(texts, options.model, *iniPath, io);
    // A failed build outweighs dialogs: ExitWithDialogs means that there is a result as well.
    const int status = !built ? ExitFailed : io.shown().isEmpty() ? ExitClean : ExitWithDialogs;

    OutputWriter writer(out);
    // The JSON is written even when nothing was built, with the error texts in their fields, so
    // the status must be read too. In text mode a failed build leaves the output empty.
    if (options.json) {
        QJsonArray messages;
        for (const CliIO::Shown& shown : io.shown())
            messages.append(
                QJsonObject{{u"message"_s, shown.message}, {u"explanation"_s, shown.explanation}});
        const QJsonObject result{
            {u"model"_s, texts.TextModel},
            {u"before"_s, texts.TextSrcSpack},
            {u"after"_s, texts.TextDestSpack},
            {u"modelMissing"_s, codePointOffsets(texts.TextModel, texts.CoulModSpack)},
            {u"afterAdded"_s, codePointOffsets(texts.TextDestSpack, texts.CoulDestSpack)},
            {u"messages"_s, messages},
        };
        writer.write(QJsonDocument(result).toJson(QJsonDocument::Indented));
    } else if (built) {
        writer.write(texts.TextDestSpack);
    } else {
        reportErrorTexts(texts, err);
    }
    if (!writer.finish(err))
        return ExitFailed;
    err.flush();
    return status;
}

} // namespace kv::cli
