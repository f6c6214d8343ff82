#include "tierorder.h"

#include "core/text/localisation.h"

#include <QStringList>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace kv::scan {
namespace {

constexpr int TierCount = int(Tier::Unknown) + 1;

// Whether the item keeps its place under the entry above it rather than being placed.
bool keptUnderNeighbour(const OrderItem& item)
{
    return item.modelLine < 0 && item.tier == Tier::Unknown && !item.isNew;
}

// For each tier, the slot (the index of the listed entry it goes above; `listed.size()` for the
// end) of a pack of that tier that the model lacks.
std::array<qsizetype, TierCount> slotsByTier(const QList<OrderItem>& items,
                                             const QList<qsizetype>& listed)
{
    const qsizetype end = listed.size();
    std::array<qsizetype, TierCount> first;
    std::array<qsizetype, TierCount> last;
    first.fill(-1);
    last.fill(-1);
    for (qsizetype k = 0; k < end; ++k) {
        const int tier = int(items.at(listed.at(k)).tier);
        if (tier == int(Tier::Unknown))
            continue; // placed by its neighbour in the model, it says nothing of tiers
        if (first[size_t(tier)] < 0)
            first[size_t(tier)] = k;
        last[size_t(tier)] = k;
    }
    std::array<qsizetype, TierCount> slots;
    qsizetype afterHigher = 0; // just below the last listed entry of a higher tier
    for (int tier = 0; tier < TierCount; ++tier) {
        // Above the first entry of its tier, else above the first of a lower one.
        qsizetype slot = first[size_t(tier)];
        if (slot < 0) {
            slot = end;
            for (int below = tier + 1; below < int(Tier::Unknown); ++below) {
                if (first[size_t(below)] >= 0)
                    slot = std::min(slot, first[size_t(below)]);
            }
        }
        slots[size_t(tier)] = std::max(slot, afterHigher);
        if (last[size_t(tier)] >= 0)
            afterHigher = std::max(afterHigher, last[size_t(tier)] + 1);
    }
    return slots;
}

} // namespace

QString tierKey(Tier tier)
{
    static const QStringList keys = {
        u"pinned"_s,  u"airport"_s, u"default_airport"_s, u"landmarks"_s,    u"global_airports"_s,
        u"overlay"_s, u"library"_s, u"ortho_overlay"_s,   u"airport_mesh"_s, u"ortho"_s,
        u"mesh"_s,    u"unknown"_s,
    };
    return keys.value(int(tier));
}

QString placementKey(Placement placement)
{
    static const QStringList keys = {u"model"_s, u"tier"_s, u"kept"_s};
    return keys.value(int(placement));
}

QString tierName(Tier tier)
{
    return Localisation::Scan_Tiers().split(u'\n').value(int(tier));
}

QList<OrderPlace> proposedOrder(const QList<OrderItem>& items)
{
    QList<qsizetype> listed;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).modelLine >= 0)
            listed << i;
    }
    std::stable_sort(listed.begin(), listed.end(), [&](qsizetype a, qsizetype b) {
        return items.at(a).modelLine < items.at(b).modelLine;
    });
    const std::array<qsizetype, TierCount> slots = slotsByTier(items, listed);

    // The packs the model lacks, by slot, then tier, new folders first, then the file's order.
    struct Placed
    {
        qsizetype slot;
        qsizetype item;
    };
    QList<Placed> others;
    // The unknown entries the model lacks, under the nearest entry above them that is placed
    // otherwise (-1: on top).
    QList<QList<qsizetype>> followers(items.size() + 1);
    qsizetype anchor = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const OrderItem& item = items.at(i);
        if (keptUnderNeighbour(item)) {
            followers[anchor + 1] << i;
            continue;
        }
        anchor = i;
        if (item.modelLine < 0)
            others.append({slots[size_t(item.tier)], i});
    }
    std::stable_sort(others.begin(), others.end(), [&](const Placed& a, const Placed& b) {
        const OrderItem& x = items.at(a.item);
        const OrderItem& y = items.at(b.item);
        if (a.slot != b.slot)
            return a.slot < b.slot;
        if (x.tier != y.tier)
            return x.tier < y.tier;
        return x.isNew && !y.isNew;
    });

    QList<OrderPlace> order;
    order.reserve(items.size());
    const auto put = [&](qsizetype item, Placement placed) {
        order.append({item, placed});
        for (const qsizetype follower : followers.at(item + 1))
            order.append({follower, Placement::Kept});
    };
    for (const qsizetype follower : followers.at(0))
        order.append({follower, Placement::Kept});
    qsizetype next = 0;
    for (qsizetype k = 0; k <= listed.size(); ++k) {
        for (; next < others.size() && others.at(next).slot == k; ++next)
            put(others.at(next).item, Placement::Tier);
        if (k < listed.size())
            put(listed.at(k), Placement::Model);
    }
    return order;
}

} // namespace kv::scan
