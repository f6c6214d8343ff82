#pragma once

#include "core/text/textpieces.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

class QObject;

namespace kv {

// The platform's coarse time unit: 60 ticks a second, from a counter that only grows.
class TickClock
{
public:
    virtual ~TickClock() = default;
    virtual qint64 ticks() const = 0;
    // Called between two reads of a wait, to let the processor rest.
    virtual void rest() const {}
};

// Ticks since the system started (steady clock).
class SystemTickClock final : public TickClock
{
public:
    qint64 ticks() const override;
    void rest() const override;
};

// The five sounds that ship with the program.
enum class Sound { Whit, Glass_t, Agrafeuse_t, Bip, Diapo_c };

// Result codes of a message dialog.
enum DialogResult : qint16 {
    DialogClosed = 0, // closed by other means than a button
    DialogAction = 1, // the action (default) button
    DialogCancel = 2,
    DialogAlternate = 3,
};

// Icon selectors of a message dialog; any other value shows no icon.
enum DialogIcon : qint16 { IconNote = 0, IconCaution = 1, IconQuestion = 2, IconStop = 3 };

struct MessageBoxRequest
{
    QString message;
    QString explanation;      // empty for none
    QString actionCaption;    // must not be empty
    QString cancelCaption;    // empty for no cancel button
    QString alternateCaption; // empty for no alternate button
    qint16 icon = IconNote;
    QObject* window = nullptr; // brought to the front first; null lets the GUI choose
};

// Everything the core needs from the person at the screen. The GUI answers with real dialogs
// and sounds, the tests with a recorder, the command-line tool on standard error.
class UserIO
{
public:
    virtual ~UserIO() = default;

    // Shows an application-modal message dialog and returns a DialogResult.
    virtual qint16 MyDialogBox(const MessageBoxRequest& request) = 0;
    // One system beep.
    virtual void beep() = 0;
    // The plain platform message box used for internal errors (English text).
    virtual void internalError(const QString& text) = 0;
    virtual void playSound(Sound sound, bool wait) = 0;
    virtual const TickClock& clock() const;

    // What every message does: a beep, then the dialog; returns its DialogResult.
    qint16 ask(const MessageBoxRequest& request);
    // A beep, then a message with "Ok".
    void notify(const QString& message, qint16 icon = IconNote, QObject* window = nullptr,
                const QString& explanation = {});
    // A beep, then a question with an action and a cancel button; true for the action.
    bool confirm(const QString& message, const QString& action, const QString& cancel,
                 qint16 icon = IconNote, QObject* window = nullptr);
    // Three beeps, then the internal-error message: its head line, then `where`.
    void internalFault(const QString& where);
};

// The first line of every internal-error message, and the same on two lines, which some messages
// use.
inline const QString InternalErrorHead = QStringLiteral("Error ! Please contact the authors.");
inline const QString InternalErrorHeadTwoLines =
    QStringLiteral("Error !") + PlatformEol + QStringLiteral("Please contact the authors.");

// Piece `piece` (from 1) of `text` cut at every placeholder. An out-of-range piece number shows the
// internal-error message and gives the empty text.
QString FracTexte(const QString& text, qint16 piece, UserIO& io);

// The text with its placeholders filled in order: piece 1 + value 1 + piece 2 + ...; a text with
// too few placeholders is an internal error, told through `io`.
QString FillPlaceholders(const QString& text, const QStringList& values, UserIO& io);

// Polls the tick counter until it has advanced by at least `ticks`. Blocks the caller.
void Pause(const TickClock& clock, quint16 ticks);

// n system beeps, 10 ticks apart; nothing for n <= 0.
void BeepNbT(UserIO& io, qint16 n);

} // namespace kv
