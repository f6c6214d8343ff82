/*
 * Checks which pack is drawn on each scenery tile and which conflicts are reported. The first test
 * feeds hand-made TileUse lists to drawnBase and tileConflicts, with no files involved. The others
 * write an install to disk and take it through listInstall, readPacks and mapOf. Two kinds of
 * index are in play: a conflict from tileConflicts and the drawn base point into the tile's list
 * of uses, while a use's entry and the entries of a map conflict point into install.packs.
 */
#include "scan/install/install.h"
#include "scan/proposal/tilemap.h"
#include "support/fixtures.h"
#include "support/packbuilder.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv::scan;
using kv::test::dis;
using kv::test::dsfBytes;
using kv::test::en;
using kv::test::writeFile;

namespace {

using Kind = TileConflictKind;

// The entry is 0 for every use, as these rules are checked by position in the list and not by
// pack.
TileUse use(bool enabled, bool base, Tier tier, bool airportHere = false)
{
    return TileUse{0, enabled, base, tier, airportHere};
}

// Each rule of a tile, on the packs a tile holds in the file's order.
TEST(TileRules, theFirstEnabledBaseIsDrawnAndEachConflictSaysWhatHidesWhat)
{
    const TileUse airport = use(true, false, Tier::Airport, true);
    // This and the next line are both base meshes; which of them is drawn depends on their order,
    // not on their tier.
    const TileUse mesh = use(true, true, Tier::Mesh);
    const TileUse ortho = use(true, true, Tier::Ortho);
    const TileUse overlay = use(true, false, Tier::Overlay);
    const TileUse offMesh = use(false, true, Tier::Mesh);
    const TileUse offOverlay = use(false, false, Tier::Overlay);
    const struct
    {
        const char* what;
        QList<TileUse> uses;
        // Position in uses of the base that is drawn, or nullopt when no enabled pack has one.
        std::optional<qsizetype> drawn;
        // The positions run from top to bottom: {0, 1} says that use 0 hides use 1. A disabled
        // pack is reported only where the tile has no enabled one, and then each gets a conflict
        // of its own. An airport pack without its airport on the tile is treated like an overlay.
        QList<std::pair<Kind, QList<qsizetype>>> conflicts;
    } cases[] = {
        {"an airport above its mesh", {airport, mesh}, 1, {}},
        {"a mesh above an airport of the tile",
         {mesh, airport},
         0,
         {{Kind::AirportUnderMesh, {0, 1}}}},
        {"an airport that is not on this tile",
         {mesh, use(true, false, Tier::Airport)},
         0,
         {{Kind::OverlayUnderBase, {0, 1}}}},
        {"two meshes: the lower never seen", {ortho, mesh}, 0, {{Kind::HiddenBase, {0, 1}}}},
        {"a disabled mesh is passed", {offMesh, ortho}, 1, {}},
        {"overlays above the mesh", {overlay, overlay, mesh}, 2, {}},
        {"an overlay below the mesh", {mesh, overlay}, 0, {{Kind::OverlayUnderBase, {0, 1}}}},
        {"overlays alone", {overlay, overlay}, std::nullopt, {}},
        {"disabled packs alone",
         {offMesh, offOverlay},
         std::nullopt,
         {{Kind::DisabledAlone, {0}}, {Kind::DisabledAlone, {1}}}},
        {"nothing", {}, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(drawnBase(c.uses), c.drawn);
        QList<std::pair<Kind, QList<qsizetype>>> found;
        for (const TileConflict& conflict : tileConflicts(c.uses))
            found.append({conflict.kind, conflict.uses});
        // The order of the conflicts counts too, not just their content.
        EXPECT_EQ(found, c.conflicts);
    }
}

// An X-Plane folder whose packs share a tile the wrong way round, and what cannot be placed.
struct MapInstall : kv::test::XPlaneFolder
{
    void dsf(const QString& pack, const QString& name, const kv::test::DsfContent& content)
    {
        // The folder is the same for every tile, even +10+010, so the expected tiles have to come
        // from the file names. this-> is needed because the parameter pack hides the method.
        writeFile(this->pack(pack + u"/Earth nav data/+40+000/"_s + name), dsfBytes(content));
    }
    MapInstall()
    {
        writeFile(pack(u"LFPG Airport/Earth nav data/apt.dat"_s),
                  kv::test::aptDat({{"LFPG", {49.0097, 2.5477}}}));
        dsf(u"LFPG Airport"_s, u"+49+002.dsf"_s, {true, {}, 0});
        // With the five tiles below this mesh covers six, more than an airport's own mesh would.
        // Only +49+002 and +48+002 are shared with other packs; the remaining four must give no
        // conflict.
        dsf(u"Big Mesh"_s, u"+49+002.dsf"_s, {false, {u"lib/g10/a.ter"_s}, 0});
        for (const QString& tile : {u"+48+002.dsf"_s, u"+48+003.dsf"_s, u"+49+003.dsf"_s,
                                    u"+50+002.dsf"_s, u"+50+003.dsf"_s})
            dsf(u"Big Mesh"_s, tile, {false, {u"lib/g10/a.ter"_s}, 0});
        dsf(u"Ortho"_s, u"+49+002.dsf"_s, {false, {u"terrain/a.ter"_s}, 0});
        dsf(u"Overlays"_s, u"+49+002.dsf"_s, {true, {}, 0});
        dsf(u"Overlays"_s, u"+48+002.dsf"_s, {true, {}, 0});
        // The only pack on +10+010, and disabled in the file, which gives the disabled_alone
        // conflict.
        dsf(u"Off"_s, u"+10+010.dsf"_s, {false, {u"lib/g10/a.ter"_s}, 0});
        dsf(u"Odd"_s, u"not a tile.dsf"_s, {true, {}, 0});
        // A latitude of 95 has the form of a tile name but lies beyond the pole at 90.
        dsf(u"Odd"_s, u"+95+002.dsf"_s, {true, {}, 0});
        // The only position given is a latitude that is not a number, so the airport cannot be put
        // on the map and must become a note.
        writeFile(pack(u"Odd/Earth nav data/apt.dat"_s),
                  "I\n1200\n1 0 0 0 XNOW Nowhere\n1302 datum_lat nan\n99\n");
        // The mesh stands above the airport, the ortho and the overlays, which makes it the drawn
        // base and hides all three on +49+002.
        writeIni({en(u"Big Mesh"_s), en(u"LFPG Airport"_s), en(u"Ortho"_s), en(u"Overlays"_s),
                  dis(u"Off"_s), en(u"Odd"_s)});
    }
};

TEST(MapOf, givesEachTileItsPacksInOrderTheConflictsAndTheAirports)
{
    MapInstall xp;
    Install install =
        listInstall(QString::fromUtf8(kv::test::readFile(xp.iniPath())), xp.dir.path());
    ASSERT_TRUE(readPacks(install, {}, nullptr));
    const InstallMap map = mapOf(install);
    // Returns a pointer into map.tiles, valid while map lives unchanged, or null when no tile has
    // that name.
    const auto tile = [&](const QString& name) -> const MapTile* {
        for (const MapTile& t : map.tiles)
            if (t.tile.name() == name)
                return &t;
        return nullptr;
    };
    const MapTile* paris = tile(u"+49+002"_s);
    ASSERT_TRUE(paris);
    QStringList packs;
    for (const TileUse& u : paris->uses)
        packs << install.packs.at(u.entry).name;
    EXPECT_EQ(packs, (QStringList{u"Big Mesh"_s, u"LFPG Airport"_s, u"Ortho"_s, u"Overlays"_s}));
    ASSERT_TRUE(paris->drawn);
    // Two steps: drawn picks a use of the tile, and the entry of that use picks the pack.
    EXPECT_EQ(install.packs.at(paris->uses.at(*paris->drawn).entry).name, u"Big Mesh"_s);

    QStringList said;
    for (const MapConflict& c : map.conflicts) {
        QStringList names;
        for (const qsizetype entry : c.entries)
            names << install.packs.at(entry).name;
        said << c.tile.name() + u' ' + tileConflictKey(c.kind) + u' ' + names.join(u'>');
        EXPECT_FALSE(c.advice.isEmpty());
    }
    // Conflicts come sorted by tile and, within a tile, from the top of the file down. The airport
    // below the mesh is reported once, under its own kind and not as an overlay too.
    EXPECT_EQ(said, (QStringList{u"+10+010 disabled_alone Off"_s,
                                 u"+48+002 overlay_under_mesh Big Mesh>Overlays"_s,
                                 u"+49+002 airport_under_mesh Big Mesh>LFPG Airport"_s,
                                 u"+49+002 hidden_mesh Big Mesh>Ortho"_s,
                                 u"+49+002 overlay_under_mesh Big Mesh>Overlays"_s}));
    EXPECT_TRUE(map.conflicts.at(2).advice.startsWith(u"Placer « LFPG Airport » au-dessus"_s))
        << map.conflicts.at(2).advice.toStdString();

    // XNOW has no usable position, so LFPG is the only airport left.
    ASSERT_EQ(map.airports.size(), 1);
    EXPECT_EQ(map.airports.constFirst().id, "LFPG");
    EXPECT_EQ(map.airports.constFirst().name, "Test airport LFPG");
    EXPECT_DOUBLE_EQ(map.airports.constFirst().position.lat, 49.0097);
    // The DSF that is no tile, the tile beyond the Earth, the airport without a place.
    EXPECT_EQ(map.notes.size(), 3) << map.notes.join(u'\n').toStdString();
    EXPECT_EQ(map.notes.filter(u"not a tile.dsf"_s).size(), 1);
    EXPECT_EQ(map.notes.filter(u"+95+002"_s).size(), 1);
    EXPECT_EQ(map.notes.filter(u"XNOW"_s).size(), 1);
}

TEST(MapOf, anInstallWithoutPacksIsAnEmptyMapThatSaysWhy)
{
    kv::test::XPlaneFolder xp;
    xp.writeIni({});
    Install install =
        listInstall(QString::fromUtf8(kv::test::readFile(xp.iniPath())), xp.dir.path());
    // Having nothing to read counts as success, not as a stop.
    ASSERT_TRUE(readPacks(install, {}, nullptr));
    const InstallMap map = mapOf(install);
    EXPECT_TRUE(map.tiles.isEmpty());
    EXPECT_TRUE(map.conflicts.isEmpty());
    ASSERT_EQ(map.notes.size(), 1);
}

} // namespace
