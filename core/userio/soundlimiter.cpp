/*
 * Throttles sound starts with a count that decays as clock ticks pass.
 */
#include "core/userio/soundlimiter.h"

#include "core/userio/userio.h"

#include <algorithm>

namespace kv {

void SoundLimiter::PlayT(SoundItem* sound, bool wait)
{
    const qint64 now = m_clock.ticks();
    const qint64 steps = std::max<qint64>(0, (now - m_lastPlay) / StepTicks);
    // With a count of 50 and 30 ticks since the last play, two steps pass and 48 remain.
    m_recentCount = static_cast<qint16>(std::max<qint64>(0, m_recentCount - steps));
    if (m_recentCount >= BurstLimit)
        return;
    m_lastPlay = now;
    ++m_recentCount;
    if (!sound)
        return;
    const bool started = sound->isPlaying() ? sound->playCopy(wait) : sound->play(wait);
    if (!started)
        m_lastPlay += FailurePenaltyTicks;
}

} // namespace kv
