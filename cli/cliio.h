#pragma once

#include "core/userio/userio.h"

#include <QStringList>

class QIODevice;
class QTextStream;

namespace kv {
struct SceneryTexts;
} // namespace kv

namespace kv::cli {

// Answers every dialog with its action button and writes its texts on standard error.
class CliIO final : public UserIO
{
public:
    explicit CliIO(QTextStream& err) : m_err(err) {}

    qint16 MyDialogBox(const MessageBoxRequest& request) override;
    void beep() override {}
    void internalError(const QString& text) override;
    void playSound(Sound, bool) override {}

    struct Shown
    {
        QString message;
        QString explanation;
    };
    const QList<Shown>& shown() const { return m_shown; }

private:
    QTextStream& m_err;
    QList<Shown> m_shown;
};

// Writes on standard output, checking every write and the final flush: a cut result must never
// look like a result (a script could move it over the user's file).
class OutputWriter
{
public:
    explicit OutputWriter(QIODevice& out) : m_out(out) {}
    void write(const QByteArray& bytes);
    // As UTF-8, in slices, so that a large text is never held twice.
    void write(QStringView text);
    // Flushes; false, with the message on `err`, when anything could not be written.
    bool finish(QTextStream& err);

private:
    QIODevice& m_out;
    bool m_written = true;
};

// A text of the table with its placeholders filled; a text with too few of them is an internal
// error, told on standard error.
QString filled(const QString& text, const QStringList& values);

// The error texts that stand in place of the model or the user's text, on `err`.
void reportErrorTexts(const SceneryTexts& texts, QTextStream& err);

} // namespace kv::cli
