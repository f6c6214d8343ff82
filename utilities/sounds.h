#pragma once

#include "core/userio/soundlimiter.h"
#include "core/userio/userio.h"

#include <QHash>

#include <memory>

namespace kv {

// The program's five sounds, loaded from the resources the first time each is asked for and kept
// until the program quits, with the one limiter that every sound goes through.
class SoundBank final
{
public:
    static SoundBank& instance();

    // The sound item, or null when its file could not be loaded (then null every time).
    SoundItem* item(Sound sound);
    void PlayT(Sound sound, bool wait);

    static QString fileName(Sound sound);

private:
    SoundBank();
    static void releaseAll();

    SystemTickClock m_clock;
    SoundLimiter m_limiter{m_clock};
    QHash<int, std::shared_ptr<SoundItem>> m_items; // a null entry: loading failed
};

SoundItem* Whit();
SoundItem* Glass_t();
SoundItem* Agrafeuse_t();
SoundItem* Bip();
SoundItem* Diapo_c();

} // namespace kv
