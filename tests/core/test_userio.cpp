/*
 * Checks the messages and beeps sent to the user, and the waiting by ticks that spaces the beeps.
 * A recorder takes the user's place: it hands out queued dialog answers and keeps beeps and
 * dialogs in one ordered trace. The waiting is first measured on a fake clock, then on the system
 * clock.
 */
#include "core/userio.h"
#include "support/recorder.h"

#include <QObject>

#include <gtest/gtest.h>

using namespace kv;

namespace {

TEST(UserIO, everyMessageBeepsFirstAndAQuestionIsTrueForItsActionOnly)
{
    test::Recorder io;
    io.answers = {DialogAction, DialogAction, DialogCancel,
                  DialogAlternate}; // notify takes the first
    QObject window;

    io.notify(QStringLiteral("Dit"), IconCaution, &window, QStringLiteral("pourquoi"));
    // The answers left are action, cancel and alternate, in that order. The first alone gives
    // true, so alternate counts as a refusal just as cancel does.
    EXPECT_TRUE(io.confirm(QStringLiteral("Oui ?"), QStringLiteral("Oui"), QStringLiteral("Non")));
    EXPECT_FALSE(
        io.confirm(QStringLiteral("Encore ?"), QStringLiteral("Oui"), QStringLiteral("Non")));
    EXPECT_FALSE(io.confirm(QStringLiteral("Et ?"), QStringLiteral("Oui"), QStringLiteral("Non")));
    io.internalFault(QStringLiteral("Where"));

    // A dialog has one beep before it, an internal fault three. The fault's text is a fixed head,
    // the platform's line end and the place passed in.
    EXPECT_EQ(io.trace(),
              (QStringList{QStringLiteral("beep"), QStringLiteral("dialog:Dit"),
                           QStringLiteral("beep"), QStringLiteral("dialog:Oui ?"),
                           QStringLiteral("beep"), QStringLiteral("dialog:Encore ?"),
                           QStringLiteral("beep"), QStringLiteral("dialog:Et ?"),
                           QStringLiteral("beep"), QStringLiteral("beep"), QStringLiteral("beep"),
                           QStringLiteral("internal:") + InternalErrorHead + PlatformEol
                               + QStringLiteral("Where")}));
    // A notification differs from a question by its empty cancel caption; its action caption is a
    // fixed "Ok".
    const MessageBoxRequest told = io.dialogs().at(0);
    EXPECT_EQ(told.actionCaption, QStringLiteral("Ok"));
    EXPECT_TRUE(told.cancelCaption.isEmpty());
    EXPECT_EQ(told.explanation, QStringLiteral("pourquoi"));
    EXPECT_EQ(told.icon, IconCaution);
    EXPECT_EQ(told.window, &window);
    const MessageBoxRequest asked = io.dialogs().at(1);
    EXPECT_EQ(asked.actionCaption, QStringLiteral("Oui"));
    EXPECT_EQ(asked.cancelCaption, QStringLiteral("Non"));
}

TEST(BeepNbT, beepsNTimesTenTicksApart)
{
    test::Recorder io;
    io.fakeClock.set(500);
    BeepNbT(io, 3);
    ASSERT_EQ(io.beeps(), 3);
    const qint64 first = io.events.at(0).tick;
    const qint64 second = io.events.at(1).tick;
    const qint64 third = io.events.at(2).tick;
    EXPECT_GE(second - first, 10);
    EXPECT_GE(third - second, 10);
    // Two gaps of 10 make 20 ticks at least, which leaves 4 for the clock reads.
    EXPECT_LE(third - first, 24); // no longer than asked, give or take the reads

    for (const qint16 n : {qint16(0), qint16(-2)}) {
        test::Recorder silent;
        BeepNbT(silent, n);
        EXPECT_EQ(silent.beeps(), 0);
    }
    test::Recorder once;
    BeepNbT(once, 1);
    EXPECT_EQ(once.beeps(), 1);
}

TEST(Pause, waitsUntilTheCounterHasAdvancedByTheGivenTicks)
{
    test::FakeTickClock clock;
    clock.set(1000);
    clock.autoStep = 3;
    // Each read returns the counter and then adds 3. The wait ends on 1012, so the next read gives
    // 1015; a read more or less would change that number.
    Pause(clock, 10);
    // Reads at 1000 (start), 1003, 1006, 1009, 1012: stops at the first read 10 or more past.
    EXPECT_EQ(clock.ticks(), 1015);
}

TEST(SystemTickClock, advancesSixtyTimesASecond)
{
    const SystemTickClock clock;
    const qint64 before = clock.ticks();
    Pause(clock, 6);
    const qint64 after = clock.ticks();
    EXPECT_GE(after - before, 6);
    // Six ticks are a tenth of a second. The upper bound of one second leaves room for a busy
    // machine.
    EXPECT_LT(after - before, 60);
}

} // namespace
