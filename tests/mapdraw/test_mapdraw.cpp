/*
 * Checks the map from its data to its pixels: parsing the land outlines, converting between
 * degrees and pixels, finding tiles, and drawing. landFile builds outline files in memory, both
 * good and damaged, and onLand asks whether a point falls inside the parsed rings. The drawing
 * tests render an InstallMap through a MapView and sample the image at positions computed by that
 * same view. Points are given as longitude then latitude, whereas Tile takes latitude first, so
 * the two orders meet in many lines here.
 */
#include "mapdraw/mapdraw.h"

#include <QPainterPath>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace kv::map;
using kv::scan::Tier;
using kv::scan::Tile;

namespace {

// Writes the 8-byte magic, a 32-bit ring count, then for each ring a 32-bit point count and its
// points as pairs of 16-bit numbers in hundredths of a degree. The five-point square used below
// takes 8 + 4 + 4 + 5 * 4 = 36 bytes.
QByteArray landFile(const QList<QList<std::pair<int, int>>>& rings)
{
    QByteArray bytes = "KVLAND1\n";
    const auto u32 = [&](quint32 v) {
        // The file is little-endian whatever the machine, so the value is converted before its raw
        // bytes are copied.
        const quint32 little = qToLittleEndian(v);
        bytes.append(reinterpret_cast<const char*>(&little), 4);
    };
    const auto i16 = [&](qint16 v) {
        const qint16 little = qToLittleEndian(v);
        bytes.append(reinterpret_cast<const char*>(&little), 2);
    };
    u32(quint32(rings.size()));
    for (const auto& ring : rings) {
        u32(quint32(ring.size()));
        for (const auto& [lon, lat] : ring) {
            i16(qint16(lon));
            i16(qint16(lat));
        }
    }
    return bytes;
}

bool onLand(const LandOutlines& land, double lon, double lat)
{
    QPainterPath path;
    // With the odd-even rule, a ring drawn inside another one cuts a hole in it, whichever way the
    // two rings turn.
    path.setFillRule(Qt::OddEvenFill);
    for (const QPolygonF& ring : land.rings)
        path.addPolygon(ring);
    return path.contains(QPointF(lon, lat));
}

TEST(LandOutlines, readsItsLayoutAndRefusesAnythingElse)
{
    const QByteArray square = landFile({{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}});
    const std::optional<LandOutlines> land = parseLandOutlines(square);
    ASSERT_TRUE(land);
    ASSERT_EQ(land->rings.size(), 1u);
    // The stored 1000 comes back as 10 degrees.
    EXPECT_EQ(land->rings.front().at(2), QPointF(10, 10));
    // Each entry breaks one rule. The longitude 18001 means 180.01 degrees, just over the limit.
    // The last entry drops the zero ring count of an empty file and claims 2,147,483,647 rings
    // with no bytes behind them, so the count has to be checked against the size before it is
    // used.
    const struct
    {
        const char* what;
        QByteArray bytes;
    } bad[] = {
        {"another magic", "KVLAND2\n" + square.mid(8)},
        {"cut short", square.chopped(1)},
        {"bytes after the last ring", square + "x"},
        {"a point beyond the Earth", landFile({{{18001, 0}, {0, 0}, {0, 10}}})},
        {"a count larger than the file", landFile({}).chopped(4) + QByteArray("\xff\xff\xff\x7f")},
    };
    for (const auto& c : bad)
        EXPECT_FALSE(parseLandOutlines(c.bytes)) << c.what;

    // The outlines compiled in: Natural Earth's land, the oceans left out.
    const LandOutlines& world = landOutlines();
    EXPECT_GT(world.rings.size(), 1000u);
    EXPECT_TRUE(onLand(world, 2.35, 48.85));  // Paris
    EXPECT_TRUE(onLand(world, 139.7, 35.7));  // Tokyo
    EXPECT_FALSE(onLand(world, -30.0, 30.0)); // the Atlantic
    EXPECT_FALSE(onLand(world, -150.0, 0.0)); // the Pacific
}

TEST(MapView, zoomsAroundThePointerAndFindsTheTileUnderIt)
{
    // 360 degrees across 720 pixels gives 2 pixels a degree, and longitude 0, latitude 0 falls in
    // the middle at (360, 180).
    const MapView world{QRectF(-180, -90, 360, 180), QSize(720, 360)};
    EXPECT_DOUBLE_EQ(world.pixelsPerDegree(), 2.0);
    EXPECT_EQ(world.toPixel(QPointF(0, 0)), QPointF(360, 180));
    const QPointF pointer(500, 100);
    // At 2 pixels a degree, pixel (500, 100) is longitude -180 + 250 = 70 and latitude 90 - 50 =
    // 40. Zooming must leave that point under the pointer.
    const QPointF under = world.toDegrees(pointer);
    const MapView closer = world.zoomed(pointer, 4);
    EXPECT_DOUBLE_EQ(closer.pixelsPerDegree(), 8.0);
    EXPECT_NEAR(closer.toDegrees(pointer).x(), under.x(), 1e-9);
    EXPECT_NEAR(closer.toDegrees(pointer).y(), under.y(), 1e-9);
    const MapView moved = closer.panned(QPointF(16, 0));
    // Dragging 16 pixels to the right at 8 pixels a degree moves the map by 2 degrees, so the
    // fixed pointer is now over a longitude 2 degrees smaller.
    EXPECT_NEAR(moved.toDegrees(pointer).x(), under.x() - 2, 1e-9);

    kv::scan::InstallMap map;
    // Tile{48, 2} covers latitudes 48 to 49 and longitudes 2 to 3; its numbers name the south-west
    // corner.
    map.tiles.append({Tile{48, 2}, {}, std::nullopt});
    map.tiles.append({Tile{49, 2}, {}, std::nullopt});
    ASSERT_TRUE(tileAt(map, QPointF(2.5, 49.9)));
    EXPECT_EQ(tileAt(map, QPointF(2.5, 49.9))->tile, (Tile{49, 2}));
    EXPECT_EQ(tileAt(map, QPointF(2.5, 48.1))->tile, (Tile{48, 2}));
    EXPECT_FALSE(tileAt(map, QPointF(-2.5, 48.1)));
    // Fitting shows every tile, with a margin.
    const MapView fit = fitting(map, QSize(800, 600));
    // The two tiles together span 1 degree of longitude and 2 of latitude from (2, 48). The width
    // limit below rejects a view that holds them only because it shows far too much.
    EXPECT_TRUE(fit.world.contains(QRectF(2, 48, 1, 2)));
    EXPECT_LT(fit.world.width(), 10);
}

// The colour of the class nearest to a pixel's.
TileClass nearestClass(QColor colour)
{
    TileClass best = TileClass::Ortho;
    // Larger than any possible distance between two colours, which is about 442, so the first
    // class is always taken. A later class replaces it only when strictly nearer, so a tie keeps
    // the earlier one.
    double distance = 1e9;
    for (const TileClass kind : {TileClass::Ortho, TileClass::Mesh, TileClass::OverlayOnly,
                                 TileClass::AirportOnly, TileClass::DisabledOnly}) {
        const QColor c = colourOf(kind);
        const double d = std::hypot(c.red() - colour.red(), c.green() - colour.green(),
                                    c.blue() - colour.blue());
        if (d < distance) {
            distance = d;
            best = kind;
        }
    }
    return best;
}

TEST(RenderMap, eachTileHasItsClassColourAndAConflictARedBorder)
{
    using kv::scan::TileUse;
    kv::scan::InstallMap map;
    map.tiles.append({Tile{10, 10}, {TileUse{0, true, true, Tier::Ortho, false}}, 0});
    map.tiles.append({Tile{10, 12}, {TileUse{1, true, false, Tier::Overlay, false}}, std::nullopt});
    map.tiles.append(
        {Tile{12, 10},
         {TileUse{0, true, true, Tier::Mesh, false}, TileUse{1, true, true, Tier::Mesh, false}},
         0});
    map.conflicts.append({Tile{12, 10}, kv::scan::TileConflictKind::HiddenBase, {0, 1}, u"x"_s});
    // 8 degrees over 400 pixels gives 50 pixels a degree. The centre of Tile{10, 10} is then at x
    // = 2.5 * 50 = 125 and y = (16 - 10.5) * 50 = 275.
    const MapView view{QRectF(8, 8, 8, 8), QSize(400, 400)};
    // The empty outlines leave out the land, so its colour cannot mix with the colours sampled.
    const QImage image = renderMap(view, {&map, nullptr, std::nullopt}, LandOutlines());
    const auto centre = [&](Tile tile) {
        return image.pixelColor(view.toPixel(QPointF(tile.lon + 0.5, tile.lat + 0.5)).toPoint());
    };
    EXPECT_EQ(nearestClass(centre(Tile{10, 10})), TileClass::Ortho);
    EXPECT_EQ(nearestClass(centre(Tile{10, 12})), TileClass::OverlayOnly);
    EXPECT_EQ(nearestClass(centre(Tile{12, 10})), TileClass::Mesh);
    // The conflict's tile has red just inside its border; the others do not.
    const QPoint border = view.toPixel(QPointF(10.5, 13)).toPoint() + QPoint(0, 1);
    const QColor red = image.pixelColor(border);
    EXPECT_GT(red.red(), 180);
    EXPECT_LT(red.green(), 80);
    // The same place on Tile{10, 10}, whose top edge is latitude 11: y = 250, then 251.
    const QColor plain = image.pixelColor(view.toPixel(QPointF(10.5, 11)).toPoint() + QPoint(0, 1));
    EXPECT_LT(plain.red(), 150);
}

// Far out, a tile is a few pixels: its class's colour, red whole when it has a conflict, and an
// airport a small dark square.
TEST(RenderMap, farOutATileIsItsColourAConflictIsRedAndAnAirportADot)
{
    using kv::scan::TileUse;
    kv::scan::InstallMap map;
    map.tiles.append({Tile{10, 10}, {TileUse{0, true, true, Tier::Ortho, false}}, 0});
    map.tiles.append({Tile{20, 30}, {TileUse{0, true, true, Tier::Mesh, false}}, 0});
    map.conflicts.append({Tile{20, 30}, kv::scan::TileConflictKind::HiddenBase, {0}, u"x"_s});
    // The airport's position is latitude first, so it is sampled below at longitude 100.5,
    // latitude -40.5. No tile lies there, so the dark pixel can only come from the dot.
    map.airports.append({"XAIR", {}, {}, {-40.5, 100.5}, 0});
    const MapView view{QRectF(-180, -90, 360, 180), QSize(1440, 720)}; // 4 pixels a degree
    // Keeps the test on a coarse view: if the view's size were changed, the pixels sampled below
    // might no longer be those of a map seen from far out.
    ASSERT_LT(view.pixelsPerDegree(), 6);
    const QImage image = renderMap(view, {&map, nullptr, std::nullopt}, LandOutlines());
    const auto at = [&](double lon, double lat) {
        return image.pixelColor(view.toPixel(QPointF(lon, lat)).toPoint());
    };
    EXPECT_EQ(nearestClass(at(10.5, 10.5)), TileClass::Ortho);
    const QColor conflict = at(30.5, 20.5);
    EXPECT_GT(conflict.red(), 180);
    EXPECT_LT(conflict.green(), 80);
    const QColor dot = at(100.5, -40.5);
    EXPECT_LT(dot.green(), 60) << dot.name().toStdString();
    EXPECT_LT(dot.blue(), 100) << dot.name().toStdString();
    // Water stays water.
    EXPECT_GT(at(-100.5, -40.5).blue(), 200);
}

} // namespace
