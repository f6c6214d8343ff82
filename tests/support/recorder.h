#pragma once

#include "core/userio/userio.h"

#include <QList>
#include <QStringList>

namespace kv::test {

// A tick counter the test sets; each read may move it on by `autoStep` so that waits end.
class FakeTickClock final : public TickClock
{
public:
    qint64 ticks() const override
    {
        const qint64 value = m_now;
        m_now += autoStep;
        return value;
    }
    qint64 peek() const { return m_now; }
    void set(qint64 now) { m_now = now; }
    void advance(qint64 ticks) { m_now += ticks; }

    qint64 autoStep = 0;

private:
    mutable qint64 m_now = 0;
};

// Stands in for the person at the screen: answers dialogs from a queue (the action button once the
// queue is empty) and records everything shown or sounded, in order.
class Recorder final : public UserIO
{
public:
    struct Event
    {
        enum class Kind { Dialog, Beep, InternalError, Sound };
        Kind kind;
        MessageBoxRequest dialog;
        qint16 answer = 0;
        QString text;
        Sound sound = Sound::Whit;
        bool wait = false;
        qint64 tick = 0; // the fake clock when it happened
    };

    Recorder() { fakeClock.autoStep = 1; }

    qint16 MyDialogBox(const MessageBoxRequest& request) override;
    void beep() override;
    void internalError(const QString& text) override;
    void playSound(Sound sound, bool wait) override;
    const TickClock& clock() const override { return fakeClock; }

    QList<MessageBoxRequest> dialogs() const;
    QStringList messages() const; // each dialog's message, in order
    QStringList internalErrors() const;
    int beeps() const;
    // A compact trace: "beep", "dialog:<message>", "internal:<text>", "sound".
    QStringList trace() const;

    QList<qint16> answers; // the next dialogs' answers, consumed in order
    QList<Event> events;
    FakeTickClock fakeClock;
};

} // namespace kv::test
