/*
 * Runs the `map` command on a small X-Plane folder and checks what it prints, draws and returns.
 * The fixture puts two packs and an ini on disk; a test then passes arguments to `run` and reads
 * the exit code, the output streams or the PNG. The exit code is 0 when no conflict is found, 1
 * when one is, and 2 when the ini cannot be read or the size is refused. The fixture's ini order
 * makes a conflict, so a test that leaves it alone expects 1 from a run that works.
 */
#include "mapdraw/mapdraw.h"
#include "support/clirun.h"
#include "support/fixtures.h"
#include "support/packbuilder.h"

#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kv::test::CliResult;
using kv::test::en;
using kv::test::runCli;
using kv::test::writeFile;

namespace {

// A mesh listed above the airport whose tile it covers.
class MapTest : public ::testing::Test, protected kv::test::XPlaneFolder
{
protected:
    void SetUp() override
    {
        // The airport's point, 49.0097 by 2.5477, rounds down to the tile +49+002, the one DSF
        // this pack holds.
        writeFile(pack(u"Airport/Earth nav data/apt.dat"_s),
                  kv::test::aptDat({{"LFPG", {49.0097, 2.5477}}}));
        writeFile(pack(u"Airport/Earth nav data/+40+000/+49+002.dsf"_s),
                  kv::test::dsfBytes({true, {}, 0}));
        // +49+002 is the only tile both packs cover, so the map has five tiles and not six.
        for (const QString& tile :
             {u"+49+002"_s, u"+48+002"_s, u"+48+003"_s, u"+50+002"_s, u"+50+003"_s})
            writeFile(pack(u"Mesh/Earth nav data/+40+000/"_s + tile + u".dsf"_s),
                      kv::test::dsfBytes({false, {u"lib/g10/a.ter"_s}, 0}));
        writeIni({en(u"Mesh"_s), en(u"Airport"_s)});
    }
    CliResult run(const QStringList& args) const { return runCli(args, dir.path(), dir.path()); }
};

TEST_F(MapTest, jsonListsTilesAirportsAndConflictsAndTheExitSaysSomethingHides)
{
    const CliResult result = run({u"map"_s, u"--ini"_s, Ini, u"--json"_s});
    EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(result.out).object();
    const QJsonArray tiles = json.value(u"tiles"_s).toArray();
    ASSERT_EQ(tiles.size(), 5);
    QJsonObject paris;
    // Found by name, so the order of the tiles does not matter; with no such tile `paris` stays
    // empty and the comparison below fails.
    for (const QJsonValue& tile : tiles) {
        if (tile[u"tile"_s].toString() == u"+49+002"_s)
            paris = tile.toObject();
    }
    // The whole array is compared, so the order counts as well as the values: the packs come in
    // the ini's order, and the first one wins the tile.
    EXPECT_EQ(paris.value(u"packs"_s).toArray(),
              (QJsonArray{QJsonObject{{u"line"_s, en(u"Mesh"_s)},
                                      {u"tier"_s, u"mesh"_s},
                                      {u"enabled"_s, true},
                                      {u"wins"_s, true}},
                          QJsonObject{{u"line"_s, en(u"Airport"_s)},
                                      {u"tier"_s, u"airport"_s},
                                      {u"enabled"_s, true},
                                      {u"wins"_s, false}}}));
    const QJsonArray airports = json.value(u"airports"_s).toArray();
    ASSERT_EQ(airports.size(), 1);
    EXPECT_EQ(airports.at(0)[u"id"_s].toString(), u"LFPG"_s);
    EXPECT_DOUBLE_EQ(airports.at(0)[u"lat"_s].toDouble(), 49.0097);
    EXPECT_EQ(airports.at(0)[u"line"_s].toString(), en(u"Airport"_s));
    const QJsonArray conflicts = json.value(u"conflicts"_s).toArray();
    ASSERT_EQ(conflicts.size(), 1);
    EXPECT_EQ(conflicts.at(0)[u"kind"_s].toString(), u"airport_under_mesh"_s);
    EXPECT_EQ(conflicts.at(0)[u"packs"_s].toArray(), (QJsonArray{en(u"Mesh"_s), en(u"Airport"_s)}));
    EXPECT_TRUE(conflicts.at(0)[u"advice"_s].toString().startsWith(u"Placer « Airport »"_s));

    // In the right order, nothing hides: exit 0.
    writeIni({en(u"Airport"_s), en(u"Mesh"_s)});
    // With neither --json nor --png the command prints one summary line. Only the order of the ini
    // has changed, so the counts of tiles and airports stay and the conflict goes.
    const CliResult fixed = run({u"map"_s, u"--ini"_s, Ini});
    EXPECT_EQ(fixed.exitCode, 0) << fixed.err.toStdString();
    EXPECT_EQ(fixed.out, "5 tuile(s), 1 aéroport(s), 0 conflit(s).\n");
}

TEST_F(MapTest, aFileThatCannotBeReadIsAnError)
{
    const CliResult result = run({u"map"_s, u"--ini"_s, u"Custom Scenery/none.ini"_s});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(result.err.startsWith(u"Aucune carte : "_s)) << result.err.toStdString();
}

// The PNG is the map drawn at the size asked, every tile in view: the airport's tile has the colour
// of the mesh drawn there, with the red border of its conflict.
TEST_F(MapTest, thePngIsTheMapDrawnAtTheSizeAsked)
{
    const CliResult result =
        run({u"map"_s, u"--ini"_s, Ini, u"--png"_s, u"map.png"_s, u"--size"_s, u"800x400"_s});
    EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
    const QImage image(dir.filePath(u"map.png"_s));
    ASSERT_EQ(image.size(), QSize(800, 400));
    // The view the command fits: its tiles and its airport.
    kv::scan::InstallMap shown;
    // The same positions and the same size must give the same view, or the pixels sampled below
    // would fall elsewhere in the image.
    for (const kv::scan::Tile tile :
         {kv::scan::Tile{48, 2}, kv::scan::Tile{48, 3}, kv::scan::Tile{49, 2},
          kv::scan::Tile{50, 2}, kv::scan::Tile{50, 3}})
        shown.tiles.append({tile, {}, std::nullopt});
    shown.airports.append({"LFPG", {}, {}, {49.0097, 2.5477}, 0});
    const kv::map::MapView view = kv::map::fitting(shown, QSize(800, 400));
    // A point is longitude, then latitude: 2.5, 48.5 is the middle of +48+002, a tile that only
    // the mesh covers.
    const QColor inside = image.pixelColor(view.toPixel(QPointF(2.5, 48.5)).toPoint());
    const QColor mesh = kv::map::colourOf(kv::map::TileClass::Mesh);
    EXPECT_LT(std::abs(inside.red() - mesh.red()) + std::abs(inside.green() - mesh.green())
                  + std::abs(inside.blue() - mesh.blue()),
              90)
        << inside.name().toStdString();
    // Latitude 50 is the top edge of +49+002, and y grows downwards in an image, so one pixel more
    // lands just inside the tile, on its border.
    const QColor border = image.pixelColor(view.toPixel(QPointF(2.5, 50)).toPoint() + QPoint(0, 1));
    EXPECT_GT(border.red(), 180) << border.name().toStdString();
    EXPECT_LT(border.green(), 80) << border.name().toStdString();

    const CliResult bad =
        run({u"map"_s, u"--ini"_s, Ini, u"--png"_s, u"x.png"_s, u"--size"_s, u"10x10"_s});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"x.png"_s)));
}

} // namespace
