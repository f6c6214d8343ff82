#pragma once

#include "core/userio.h"

#include <QStringList>

class QTextStream;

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

} // namespace kv::cli
