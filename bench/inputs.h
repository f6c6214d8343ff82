#pragma once

#include <QString>

namespace kv::bench {

// A model and a user's scenery_packs.ini of `entries` lines each, shaped like real ones: the
// header, enabled and disabled entries under "Custom Scenery/", a few absolute paths and
// *GLOBAL_AIRPORTS*; a tenth of the user's entries unknown to the model and a tenth of the model's
// missing from the user's file, the user's in another order. Seeded, so every run measures the same
// texts.
struct Pair
{
    QString model;
    QString user;
};
Pair makePair(int entries, unsigned seed);

} // namespace kv::bench
