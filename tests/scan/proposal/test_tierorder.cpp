#include "scan/proposal/tierorder.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv::scan;

namespace {

// A pack of a case: its name, tier, line in the model (-1: not listed), and whether the user's
// file lacks it.
struct Pack
{
    const char* name;
    Tier tier;
    qsizetype modelLine = -1;
    bool isNew = false;
};

struct OrderCase
{
    const char* title;
    QList<Pack> packs;    // in the user's file's order, its new folders last
    const char* expected; // names top to bottom
};

QString orderOf(const QList<Pack>& packs)
{
    QList<OrderItem> items;
    for (const Pack& pack : packs)
        items.append({pack.tier, pack.isNew, pack.modelLine});
    QStringList names;
    for (const OrderPlace& place : proposedOrder(items))
        names << QString::fromUtf8(packs.at(place.item).name);
    return names.join(u' ');
}

class ProposedOrderTest : public testing::TestWithParam<OrderCase>
{
};

TEST_P(ProposedOrderTest, keepsTheModelAndPutsEachOtherPackOnTopOfItsOwnTier)
{
    const OrderCase& c = GetParam();
    EXPECT_EQ(orderOf(c.packs), QString::fromUtf8(c.expected));
}

constexpr Tier Air = Tier::Airport;
constexpr Tier Unk = Tier::Unknown;

INSTANTIATE_TEST_SUITE_P(
    Cases, ProposedOrderTest,
    testing::Values(
        // X-Plane writes new packs on top of the file; the model keeps a separator among the
        // airports, which must not draw the overlay up among them.
        OrderCase{"separatorInTheModel",
                  {{"N1", Tier::Overlay},
                   {"N2", Air},
                   {"A", Air, 0},
                   {"S", Unk, 1},
                   {"B", Air, 2},
                   {"G", Tier::GlobalAirports, 3},
                   {"O", Tier::Overlay, 4},
                   {"M", Tier::Mesh, 5}},
                  "N2 A S B G N1 O M"},
        OrderCase{"aNewPackOfEveryTier",
                  {{"p", Tier::Pinned, 0},
                   {"a", Air, 1},
                   {"d", Tier::DefaultAirport, 2},
                   {"l", Tier::Landmarks, 3},
                   {"g", Tier::GlobalAirports, 4},
                   {"o", Tier::Overlay, 5},
                   {"b", Tier::Library, 6},
                   {"y", Tier::OrthoOverlay, 7},
                   {"x", Tier::AirportMesh, 8},
                   {"t", Tier::Ortho, 9},
                   {"m", Tier::Mesh, 10},
                   {"P", Tier::Pinned},
                   {"A", Air},
                   {"D", Tier::DefaultAirport},
                   {"L", Tier::Landmarks},
                   {"G", Tier::GlobalAirports},
                   {"O", Tier::Overlay},
                   {"B", Tier::Library},
                   {"Y", Tier::OrthoOverlay},
                   {"X", Tier::AirportMesh},
                   {"T", Tier::Ortho},
                   {"M", Tier::Mesh},
                   {"U", Unk, -1, true}},
                  "P p A a D d L l G g O o B b Y y X x T t M m U"},
        // Above the first entry of the next tier the model has, in tier order among themselves.
        OrderCase{"tiersTheModelLacks",
                  {{"a", Air, 0}, {"R", Tier::Ortho}, {"L", Tier::Library}, {"m", Tier::Mesh, 1}},
                  "a L R m"},
        OrderCase{"noLowerTierInTheModel", {{"a", Air, 0}, {"M", Tier::Mesh}}, "a M"},
        // Several of one tier keep the file's order; folders the file lacks go first.
        OrderCase{"newPacksAboveAndBelowEachOther",
                  {{"N1", Air},
                   {"a", Air, 0},
                   {"N2", Air},
                   {"m", Tier::Mesh, 1},
                   {"N3", Air},
                   {"F", Air, -1, true}},
                  "F N1 N2 N3 a m"},
        // A model that lists none of the packs gives the order by tier, the user's kept inside
        // each; unknown entries follow the entry above them, on top when none is.
        OrderCase{"aModelListingNone",
                  {{"U0", Unk},
                   {"m1", Tier::Mesh},
                   {"S1", Unk},
                   {"a1", Air},
                   {"o1", Tier::Overlay},
                   {"m2", Tier::Mesh},
                   {"a2", Air},
                   {"S2", Unk},
                   {"S3", Unk},
                   {"a3", Air, -1, true}},
                  "U0 a3 a1 a2 S2 S3 o1 m1 S1 m2"},
        // The model's own order is kept even when it mixes tiers; a new pack still never lands
        // above a listed entry of a higher tier.
        OrderCase{"aModelThatMixesTiers",
                  {{"o", Tier::Overlay, 0}, {"a", Air, 1}, {"N", Tier::Overlay}, {"b", Air, 2}},
                  "o a b N"},
        // An unknown entry the model lacks goes with its neighbour, listed or not.
        OrderCase{"unknownEntriesFollowTheirNeighbour",
                  {{"N", Air}, {"S1", Unk}, {"m", Tier::Mesh, 1}, {"S2", Unk}, {"a", Air, 0}},
                  "N S1 a m S2"}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.title); });

TEST(ProposedOrder, saysWhatPlacedEachPack)
{
    const QList<OrderItem> items = {{Air, false, -1}, {Unk, false, -1}, {Air, false, 0}};
    const QList<OrderPlace> order = proposedOrder(items);
    ASSERT_EQ(order.size(), 3);
    EXPECT_EQ(order.at(0).item, 0);
    EXPECT_EQ(order.at(0).placed, Placement::Tier);
    EXPECT_EQ(order.at(1).item, 1);
    EXPECT_EQ(order.at(1).placed, Placement::Kept);
    EXPECT_EQ(order.at(2).item, 2);
    EXPECT_EQ(order.at(2).placed, Placement::Model);
}

} // namespace
