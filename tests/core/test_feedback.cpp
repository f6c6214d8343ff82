/*
 * Checks how sounds are rationed and how messages, beeps and pauses behave, mostly on counters
 * that the tests move by hand. PlayTTest feeds a scripted FakeSound to one SoundLimiter and sums
 * its plays and copies, so a refused call shows as a sum that did not grow. The message and beep
 * tests read back what a Recorder noted, in order. Time is counted in ticks, sixty to a second,
 * and only the last test waits on the real clock.
 */
#include "core/soundlimiter.h"
#include "core/userio.h"
#include "support/recorder.h"

#include <QObject>

#include <gtest/gtest.h>

using namespace kv;

namespace {

class FakeSound final : public SoundItem
{
public:
    bool isPlaying() const override { return playing; }
    bool play(bool wait) override
    {
        ++plays;
        waits += wait ? 1 : 0;
        // A waited play is over when the call returns, so it leaves the sound idle. A play that
        // fails without waiting still leaves playing true, and the next attempt then goes to
        // playCopy.
        playing = !wait;
        return !failing;
    }
    bool playCopy(bool) override
    {
        ++copies;
        return copyPossible;
    }

    bool playing = false;
    bool failing = false;
    bool copyPossible = true;
    int plays = 0;
    int copies = 0;
    int waits = 0;
};

class PlayTTest : public ::testing::Test
{
protected:
    void SetUp() override { clock.set(10'000); }
    // Counts the attempts that reached the sound, successful or not. Summing both counters keeps
    // the tests independent of which of the two calls was chosen.
    int started() const { return sound.plays + sound.copies; }

    test::FakeTickClock clock;
    SoundLimiter limiter{clock};
    FakeSound sound;
};

TEST_F(PlayTTest, aBurstStartsFiftySoundsAndSilencesTheRest)
{
    for (int i = 0; i < 60; ++i)
        limiter.PlayT(&sound, false);
    EXPECT_EQ(started(), 50);
}

TEST_F(PlayTTest, afterABurstEachTwelveTicksLetOneMoreSoundStart)
{
    for (int i = 0; i < 50; ++i)
        limiter.PlayT(&sound, false);
    // 24 ticks give two steps of 12, so two of the next five calls get through: 50 + 2 = 52. The
    // 11 ticks after that are one short of another step.
    clock.advance(24);
    for (int i = 0; i < 5; ++i)
        limiter.PlayT(&sound, false);
    EXPECT_EQ(started(), 52);
    clock.advance(11);
    limiter.PlayT(&sound, false);
    EXPECT_EQ(started(), 52);
}

TEST_F(PlayTTest, aSoundStillPlayingIsStartedAgainAsACopy)
{
    limiter.PlayT(&sound, false);
    limiter.PlayT(&sound, false);
    EXPECT_EQ(sound.plays, 1);
    EXPECT_EQ(sound.copies, 1);
}

TEST_F(PlayTTest, waitingIsPassedToTheSound)
{
    limiter.PlayT(&sound, true);
    EXPECT_EQ(sound.waits, 1);
}

TEST_F(PlayTTest, aFailedPlayHoldsTheCountForTwoSeconds)
{
    // A null sound is counted without being played, which brings the count to 49 while started()
    // stays at 0.
    for (int i = 0; i < 49; ++i)
        limiter.PlayT(nullptr, false);
    // The clock stands at 10'000, so the failure moves the last play to 10'120. The try at 10'100
    // is still before that; the one at 10'132 is 12 ticks past it.
    sound.failing = true;
    limiter.PlayT(&sound, false); // the 50th fails: the last play moves 120 ticks ahead
    sound.failing = false;
    clock.advance(100); // without the penalty, 8 steps of decay would admit a sound here
    limiter.PlayT(&sound, false);
    EXPECT_EQ(started(), 1);
    clock.advance(32); // 12 ticks past the penalised time: one step
    limiter.PlayT(&sound, false);
    EXPECT_EQ(started(), 2);
}

TEST_F(PlayTTest, noCopyPossibleCountsAsAFailure)
{
    sound.playing = true;
    sound.copyPossible = false;
    for (int i = 0; i < 50; ++i)
        limiter.PlayT(&sound, false);
    // Fifty failures at 10'000 do not add up their penalties: 10'012 is refused, but 10'132 is
    // already 12 ticks past 10'120 and admits one attempt.
    clock.advance(12);
    limiter.PlayT(&sound, false);
    EXPECT_EQ(sound.copies, 50);
    clock.advance(120);
    limiter.PlayT(&sound, false);
    EXPECT_EQ(sound.copies, 51);
}

TEST_F(PlayTTest, aMissingSoundOnlyCounts)
{
    for (int i = 0; i < 50; ++i)
        limiter.PlayT(nullptr, false);
    limiter.PlayT(&sound, false);
    EXPECT_EQ(started(), 0);
}

TEST(UserIO, everyMessageBeepsFirstAndAQuestionIsTrueForItsActionOnly)
{
    test::Recorder io;
    io.answers = {DialogAction, DialogAction, DialogCancel,
                  DialogAlternate}; // notify takes the first
    QObject window;

    io.notify(QStringLiteral("Dit"), IconCaution, &window, QStringLiteral("pourquoi"));
    EXPECT_TRUE(io.confirm(QStringLiteral("Oui ?"), QStringLiteral("Oui"), QStringLiteral("Non")));
    EXPECT_FALSE(
        io.confirm(QStringLiteral("Encore ?"), QStringLiteral("Oui"), QStringLiteral("Non")));
    EXPECT_FALSE(io.confirm(QStringLiteral("Et ?"), QStringLiteral("Oui"), QStringLiteral("Non")));
    // Beeps three times and opens no dialog, so it needs no fifth answer.
    io.internalFault(QStringLiteral("Where"));

    EXPECT_EQ(io.trace(),
              (QStringList{QStringLiteral("beep"), QStringLiteral("dialog:Dit"),
                           QStringLiteral("beep"), QStringLiteral("dialog:Oui ?"),
                           QStringLiteral("beep"), QStringLiteral("dialog:Encore ?"),
                           QStringLiteral("beep"), QStringLiteral("dialog:Et ?"),
                           QStringLiteral("beep"), QStringLiteral("beep"), QStringLiteral("beep"),
                           QStringLiteral("internal:") + InternalErrorHead + PlatformEol
                               + QStringLiteral("Where")}));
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
    // Two gaps of 10 ticks make 20, which leaves 4 for the clock reads.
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
    // Each read moves the clock by 3, so the closing value also proves that Pause read it five
    // times: 1000 + 5 * 3 = 1015.
    clock.autoStep = 3;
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
    EXPECT_LT(after - before, 60);
}

} // namespace
