/*
 * Drives the limiter with a hand-set clock and a fake sound that counts how it is asked to play.
 * Each request raises a count, passing time lowers it again, and a full count silences further
 * requests. Requests with no sound behind them fill the count without starting anything, which
 * lets a test reach the limit cheaply. Failures push the time of the last play into the future, so
 * the tests advance the clock in exact steps to see when sounds are admitted again.
 */
#include "core/userio/soundlimiter.h"
#include "core/userio/userio.h"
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
        // A play that does not wait leaves the fake marked as playing, even when it fails, so the
        // next request takes the copy path until a test resets the flag.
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
    // Counts attempts, failed ones included: both counters rise before the result is returned.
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
    // 24 ticks are two steps of 12, so two of the five requests get through and the total goes
    // from 50 to 52.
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
    // Null requests bring the count to 49 while started() stays at 0, so the failing play below is
    // the first attempt counted.
    for (int i = 0; i < 49; ++i)
        limiter.PlayT(nullptr, false);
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
    // Twelve ticks would admit a sound after a normal burst; here the time of the last play is
    // still 108 ticks ahead.
    clock.advance(12);
    limiter.PlayT(&sound, false);
    EXPECT_EQ(sound.copies, 50);
    // Now 132 ticks after the burst, 12 past the penalised time. Fifty failures in a row thus cost
    // the same 120 ticks as one, since the penalty does not add up.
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

} // namespace
