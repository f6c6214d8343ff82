/*
 * Plays the user in tests: a dialog takes its answer from the scripted queue, and each dialog,
 * beep, error or sound is appended to one event list with the fake clock's tick. The query methods
 * keep no state of their own; they filter that list by kind, so what they return is in the order
 * it happened.
 */
#include "recorder.h"

using namespace Qt::StringLiterals;

namespace kv::test {

qint16 Recorder::MyDialogBox(const MessageBoxRequest& request)
{
    // With no scripted answer left the action button is taken, so a test only queues the answers
    // that differ from it. The test for empty matters: takeFirst() needs a non-empty list.
    const qint16 answer = answers.isEmpty() ? qint16(DialogAction) : answers.takeFirst();
    // peek() rather than ticks(), which would move the clock on by autoStep and let recording
    // alter the time that the code under test sees. Fields that don't belong to the kind keep
    // filler values, so `sound` means something only for Kind::Sound.
    events << Event{Event::Kind::Dialog, request, answer, {}, Sound::Whit, false, fakeClock.peek()};
    return answer;
}

void Recorder::beep()
{
    events << Event{Event::Kind::Beep, {}, 0, {}, Sound::Whit, false, fakeClock.peek()};
}

void Recorder::internalError(const QString& text)
{
    events << Event{Event::Kind::InternalError, {}, 0, text, Sound::Whit, false, fakeClock.peek()};
}

void Recorder::playSound(Sound sound, bool wait)
{
    events << Event{Event::Kind::Sound, {}, 0, {}, sound, wait, fakeClock.peek()};
}

QList<MessageBoxRequest> Recorder::dialogs() const
{
    QList<MessageBoxRequest> result;
    for (const Event& event : events) {
        if (event.kind == Event::Kind::Dialog)
            result << event.dialog;
    }
    return result;
}

QStringList Recorder::messages() const
{
    QStringList result;
    for (const MessageBoxRequest& dialog : dialogs())
        result << dialog.message;
    return result;
}

QStringList Recorder::internalErrors() const
{
    QStringList result;
    for (const Event& event : events) {
        if (event.kind == Event::Kind::InternalError)
            result << event.text;
    }
    return result;
}

int Recorder::beeps() const
{
    int count = 0;
    for (const Event& event : events)
        count += event.kind == Event::Kind::Beep ? 1 : 0;
    return count;
}

QStringList Recorder::trace() const
{
    QStringList result;
    for (const Event& event : events) {
        switch (event.kind) {
        case Event::Kind::Dialog:
            result << u"dialog:"_s + event.dialog.message;
            break;
        case Event::Kind::Beep:
            result << u"beep"_s;
            break;
        case Event::Kind::InternalError:
            result << u"internal:"_s + event.text;
            break;
        case Event::Kind::Sound:
            result << u"sound"_s;
            break;
        }
    }
    return result;
}

} // namespace kv::test
