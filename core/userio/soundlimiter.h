#pragma once

#include <QtGlobal>

namespace kv {

class TickClock;

// A sound that can be started, tested for still playing and started again as an overlapping copy.
// play() and playCopy() answer false when the sound could not be started (or waited for); when
// `wait` is true they return once the sound has stopped.
class SoundItem
{
public:
    virtual ~SoundItem() = default;
    virtual bool isPlaying() const = 0;
    virtual bool play(bool wait) = 0;
    virtual bool playCopy(bool wait) = 0;
};

// Lets at most 50 sounds start in a burst, then one more every 12 ticks; a failed play holds the
// count for about 2 seconds. One limiter lives for the whole run of the program.
class SoundLimiter final
{
public:
    explicit SoundLimiter(const TickClock& clock) : m_clock(clock) {}

    // Plays `sound` (may be null: then only the limiter counts) unless the burst limit is reached.
    void PlayT(SoundItem* sound, bool wait);

private:
    static constexpr qint64 StepTicks = 12;
    static constexpr qint16 BurstLimit = 50;
    static constexpr qint64 FailurePenaltyTicks = 120;

    const TickClock& m_clock;
    qint64 m_lastPlay = 0;
    qint16 m_recentCount = 0;
};

} // namespace kv
