/*
 * Puts the user-facing helpers on top of the few operations a UserIO supplies: beep, dialog box,
 * internal error report and clock. Notices and confirmations both go through ask(), which beeps
 * and then returns the box's answer. Timed beeps wait on the clock of the same UserIO, blocking
 * the calling thread.
 */
#include "core/userio/userio.h"

#include "core/text/localisation.h"

#include <QStringList>

#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

namespace kv {

QString FracTexte(const QString& text, qint16 piece, UserIO& io)
{
    const QStringList pieces = text.split(Placeholder);
    // Pieces count from 1, so zero, negative and too large numbers all end in the report and an
    // empty result.
    if (piece > 0 && pieces.size() >= piece)
        return pieces.at(piece - 1);
    io.internalError(InternalErrorHead + PlatformEol + u"FracTexte. Partie = "_s
                     + QString::number(piece) + PlatformEol + u' ' + PlatformEol + text);
    return {};
}

QString FillPlaceholders(const QString& text, const QStringList& values, UserIO& io)
{
    // Split once; a missing piece is reported as FracTexte reports it.
    const QStringList pieces = text.split(Placeholder);
    QString result = pieces.constFirst();
    for (qsizetype i = 0; i < values.size(); ++i) {
        result += values.at(i);
        // With one placeholder and two values, i = 1 finds no pieces.at(2), so FracTexte is asked
        // for piece 3, reports it and adds nothing.
        result += i + 1 < pieces.size() ? pieces.at(i + 1)
                                        : FracTexte(text, static_cast<qint16>(i + 2), io);
    }
    return result;
}

qint64 SystemTickClock::ticks() const
{
    using namespace std::chrono;
    // Sixty ticks make a second; multiplying before dividing keeps short times, so 50 ms counts as
    // 3 ticks, not 0.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() * 60 / 1000;
}

void SystemTickClock::rest() const
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

qint16 UserIO::ask(const MessageBoxRequest& request)
{
    beep();
    return MyDialogBox(request);
}

void UserIO::notify(const QString& message, qint16 icon, QObject* window,
                    const QString& explanation)
{
    ask({message, explanation, Localisation::Btn_Ok(), {}, {}, icon, window});
}

bool UserIO::confirm(const QString& message, const QString& action, const QString& cancel,
                     qint16 icon, QObject* window)
{
    return ask({message, {}, action, cancel, {}, icon, window}) == DialogAction;
}

void UserIO::internalFault(const QString& where)
{
    BeepNbT(*this, 3);
    internalError(InternalErrorHead + PlatformEol + where);
}

const TickClock& UserIO::clock() const
{
    static const SystemTickClock system;
    return system;
}

void Pause(const TickClock& clock, quint16 ticks)
{
    // Only the difference between two readings matters, so the clock may start anywhere.
    const qint64 start = clock.ticks();
    while (clock.ticks() - start < ticks)
        clock.rest();
}

void BeepNbT(UserIO& io, qint16 n)
{
    if (n <= 0)
        return;
    io.beep();
    for (qint16 i = 2; i <= n; ++i) {
        Pause(io.clock(), 10);
        io.beep();
    }
}

} // namespace kv
