/*
 * Turns the scanned install into a picture: a world map of tiles, conflicts and airports over land
 * read from an embedded resource. A MapView holds the mapping between degrees and pixels, and
 * zooming, panning and fitting return a new view rather than changing one. drawMap paints from
 * back to front: water, land, grid, then the scene, then the legend. The scene goes through one of
 * two paths, a pixel layer written by hand when far out, or painter calls when closer or when an
 * entry is highlighted. The land's simplified paths are kept between frames in statics inside
 * pathOf.
 */
#include "mapdraw.h"

#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace Qt::StringLiterals;

namespace kv::map {
namespace {

constexpr QByteArrayView LandMagic = "KVLAND1\n";

// The colours of the drawing: water, land and its coast, the grid, conflicts, airports.
const QColor Water(0xcf, 0xe3, 0xf1);
const QColor Land(0xee, 0xea, 0xdc);
const QColor Coast(0x8a, 0x84, 0x70);
const QColor Grid(0x80, 0x80, 0x80, 0x60);
// Must stay opaque, like AirportDot: their rgba() is written unconverted into premultiplied
// images, which is right only at full alpha.
const QColor Conflict(0xd0, 0x10, 0x10);
const QColor AirportDot(0x70, 0x10, 0x40);
const QColor Highlight(0x10, 0x10, 0x10);

// Zoomed in this far (pixels a degree), the tile grid is drawn; further, the airports' codes.
constexpr double GridFrom = 24;
// Has to stay at or above GridFrom: drawAirports leaves its loop body early below GridFrom, before
// the step that writes codes.
constexpr double CodesFrom = 60;
// Further out than this (a tile under six pixels), a conflict is shown by its tile's colour.
constexpr double FarUntil = 6;

// The land's rings with points closer than `tolerance` degrees merged, and rings smaller than it
// dropped: at a zoom where a pixel spans that much, nobody sees the difference.
QPainterPath simplified(const LandOutlines& land, double tolerance)
{
    QPainterPath path;
    // With odd-even filling, a ring lying inside another cuts a hole in it instead of being
    // painted as land.
    path.setFillRule(Qt::OddEvenFill);
    for (const QPolygonF& ring : land.rings) {
        const QRectF bounds = ring.boundingRect();
        // Both sides must be under the tolerance, so a long thin ring survives. At tolerance 0 the
        // test never holds, and every ring stays.
        if (bounds.width() < tolerance && bounds.height() < tolerance)
            continue;
        QPolygonF kept;
        kept.reserve(ring.size());
        for (const QPointF& point : ring) {
            // Each point is compared with the last one kept, not with its neighbour, so a run of
            // tiny steps still yields a point once their sum reaches the tolerance on either axis.
            // Tolerance 0 keeps every point.
            if (kept.isEmpty() || std::abs(point.x() - kept.last().x()) >= tolerance
                || std::abs(point.y() - kept.last().y()) >= tolerance)
                kept << point;
        }
        // Merging may leave one or two points, which enclose no area.
        if (kept.size() >= 3)
            path.addPolygon(kept);
    }
    return path;
}

// The land at the level of detail a zoom needs (pixels a degree), each level built once.
const QPainterPath& pathOf(const LandOutlines& land, double pixelsPerDegree)
{
    static constexpr double Tolerances[] = {0.5, 0.2, 0.05, 0.0};
    // The cache holds the levels of a single LandOutlines, recognised by its address and not its
    // contents. Passing another object rebuilds all four levels, so alternating between two would
    // cost a full rebuild on each call.
    static const LandOutlines* built = nullptr;
    static QPainterPath levels[std::size(Tolerances)];
    if (built != &land) {
        for (size_t i = 0; i < std::size(Tolerances); ++i)
            levels[i] = simplified(land, Tolerances[i]);
        built = &land;
    }
    // The coarsest level whose merged points stay within two pixels.
    for (size_t i = 0; i < std::size(Tolerances); ++i) {
        // Up to 4 pixels a degree the 0.5 level serves (0.5 × 4 = 2), up to 10 the 0.2 level, up
        // to 40 the 0.05 level, and beyond that the unmerged outlines.
        if (Tolerances[i] * pixelsPerDegree <= 2.0)
            return levels[i];
    }
    // Tolerance 0 passes the test at any finite scale, so this mainly gives the function a return
    // on every path.
    return levels[std::size(Tolerances) - 1];
}

QRectF tileRect(scan::Tile tile)
{
    // A tile is named by its south-west corner. In these rectangles of degrees y grows north, so
    // top() is the southern edge and bottom() the northern one.
    return QRectF(tile.lon, tile.lat, 1, 1);
}

} // namespace

// Layout: the magic, a 32-bit count of rings, then for each ring a 32-bit count of points and its
// points as pairs of 16-bit integers, longitude first, in hundredths of a degree, all
// little-endian. One triangle takes 8 + 4 + 4 + 12 = 28 bytes. Any departure refuses the whole
// file; no partial land is returned.
std::optional<LandOutlines> parseLandOutlines(QByteArrayView bytes)
{
    if (!bytes.startsWith(LandMagic))
        return std::nullopt;
    qsizetype at = LandMagic.size();
    // Reads at the shared offset and moves it on, so the order of calls is the order of the file's
    // fields. The offset stays put when fewer than four bytes remain.
    const auto u32 = [&]() -> std::optional<quint32> {
        if (bytes.size() - at < 4)
            return std::nullopt;
        at += 4;
        return qFromLittleEndian<quint32>(bytes.data() + at - 4);
    };
    const std::optional<quint32> rings = u32();
    if (!rings)
        return std::nullopt;
    LandOutlines land;
    for (quint32 r = 0; r < *rings; ++r) {
        const std::optional<quint32> points = u32();
        // Checked before the reserve below, so that a wrong count can't ask for a huge allocation,
        // and the loop can then read without testing each point. The product is taken in 64 bits
        // because a 32-bit one could wrap round and pass.
        if (!points || quint64(*points) * 4 > quint64(bytes.size() - at))
            return std::nullopt;
        QPolygonF ring;
        ring.reserve(qsizetype(*points));
        for (quint32 p = 0; p < *points; ++p, at += 4) {
            const qint16 lon = qFromLittleEndian<qint16>(bytes.data() + at);
            const qint16 lat = qFromLittleEndian<qint16>(bytes.data() + at + 2);
            if (std::abs(lon) > 18000 || std::abs(lat) > 9000)
                return std::nullopt;
            // A stored 235 becomes 2.35 degrees.
            ring << QPointF(lon / 100.0, lat / 100.0);
        }
        land.rings.push_back(std::move(ring));
    }
    // Bytes left over after the last ring mean the counts don't describe this file.
    if (at != bytes.size())
        return std::nullopt;
    return land;
}

const LandOutlines& landOutlines()
{
    static const LandOutlines land = [] {
        QFile file(u":/map/land.bin"_s);
        std::optional<LandOutlines> read;
        if (file.open(QIODevice::ReadOnly))
            read = parseLandOutlines(file.readAll());
        // Without the resource (a program built without it) the map is water and tiles.
        return read.value_or(LandOutlines());
    }();
    return land;
}

// Ground that is drawn decides first; what merely lies on the tile counts only without it. An
// enabled airport beside a disabled overlay gives AirportOnly; enable the overlay too and it gives
// OverlayOnly. A tile with no uses falls under DisabledOnly.
TileClass classOf(const scan::MapTile& tile)
{
    if (tile.drawn) {
        const scan::Tier tier = tile.uses.at(*tile.drawn).tier;
        return tier == scan::Tier::Ortho ? TileClass::Ortho : TileClass::Mesh;
    }
    bool enabled = false;
    bool onlyAirports = true;
    for (const scan::TileUse& use : tile.uses) {
        if (!use.enabled)
            continue;
        enabled = true;
        onlyAirports &= use.tier == scan::Tier::Airport;
    }
    if (!enabled)
        return TileClass::DisabledOnly;
    return onlyAirports ? TileClass::AirportOnly : TileClass::OverlayOnly;
}

// A new class needs more than a case here: tileImage and farLayer index tables of five colours by
// the enum's value, and drawLegend has its own list of classes.
QColor colourOf(TileClass kind)
{
    switch (kind) {
    case TileClass::Ortho:
        return QColor(0x3a, 0x9d, 0x5d);
    case TileClass::Mesh:
        return QColor(0xb0, 0x8d, 0x57);
    case TileClass::OverlayOnly:
        return QColor(0x4f, 0x7f, 0xc0);
    case TileClass::AirportOnly:
        return QColor(0xe0, 0x8a, 0x2c);
    case TileClass::DisabledOnly:
        break;
    }
    return QColor(0x9a, 0x9a, 0x9a);
}

double MapView::pixelsPerDegree() const
{
    // The smaller ratio makes the whole of `world` fit; the other axis then shows more than was
    // asked. A 10 × 10 degree world on 1000 × 500 pixels gives min(100, 50) = 50. Neither side of
    // `world` may be zero.
    return std::min(size.width() / world.width(), size.height() / world.height());
}

QPointF MapView::toPixel(QPointF degrees) const
{
    const double scale = pixelsPerDegree();
    const QPointF centre = world.center();
    // Centre goes to centre, and y is flipped because pixels grow downwards. In the default view
    // the scale is about 2.844, so (90, 45) lands on pixel (768, 128).
    return QPointF((degrees.x() - centre.x()) * scale + size.width() / 2.0,
                   (centre.y() - degrees.y()) * scale + size.height() / 2.0);
}

// The exact inverse of toPixel; a change to one must be made to the other, or zooming would drift
// away from the pointer.
QPointF MapView::toDegrees(QPointF pixel) const
{
    const double scale = pixelsPerDegree();
    const QPointF centre = world.center();
    return QPointF(centre.x() + (pixel.x() - size.width() / 2.0) / scale,
                   centre.y() - (pixel.y() - size.height() / 2.0) / scale);
}

MapView MapView::zoomed(QPointF pixel, double factor) const
{
    const QPointF fixed = toDegrees(pixel);
    // The limit applies to the resulting scale, not to the factor, so repeated zooming stops at
    // the bounds.
    const double scale = std::clamp(pixelsPerDegree() * factor, 0.5, 4000.0);
    const QSizeF span(size.width() / scale, size.height() / scale);
    // Solves toPixel for the centre that leaves `fixed` under `pixel`. Doubling the default view
    // at pixel (768, 128) fixes (90, 45): the scale becomes about 5.689 and the centre (90 − 45,
    // 45 − 22.5) = (45, 22.5).
    const QPointF centre(fixed.x() - (pixel.x() - size.width() / 2.0) / scale,
                         fixed.y() + (pixel.y() - size.height() / 2.0) / scale);
    return MapView{QRectF(centre.x() - span.width() / 2, centre.y() - span.height() / 2,
                          span.width(), span.height()),
                   size};
}

MapView MapView::panned(QPointF pixels) const
{
    const double scale = pixelsPerDegree();
    // The window on the world moves against the drag: at 50 pixels a degree, 50 pixels to the
    // right shift it one degree west. The y sign is opposite since latitude grows upwards.
    return MapView{world.translated(-pixels.x() / scale, pixels.y() / scale), size};
}

MapView fitting(const scan::InstallMap& map, QSize size)
{
    QRectF bounds;
    for (const scan::MapTile& tile : map.tiles)
        bounds |= tileRect(tile.tile);
    // An airport counts as a one-degree square around it, so that a lone one still gives a
    // rectangle with an area.
    for (const scan::MapAirport& airport : map.airports)
        bounds |= QRectF(airport.position.lon - 0.5, airport.position.lat - 0.5, 1, 1);
    if (bounds.isEmpty())
        return MapView{QRectF(-180, -90, 360, 180), size};
    // The fixed half degree keeps some surroundings around a small install. A single tile at 2, 48
    // gets a margin of 0.6 and shows 1.4 to 3.6 by 47.4 to 49.6.
    const double margin = std::max(bounds.width(), bounds.height()) * 0.1 + 0.5;
    return MapView{bounds.adjusted(-margin, -margin, margin, margin), size};
}

QString nameOf(TileClass kind)
{
    // The legend's words, short enough for a corner of the map.
    switch (kind) {
    case TileClass::Ortho:
        return u"Ortho"_s;
    case TileClass::Mesh:
        return u"Maillage"_s;
    case TileClass::OverlayOnly:
        return u"Surcouches seules"_s;
    case TileClass::AirportOnly:
        return u"Aéroports seuls"_s;
    case TileClass::DisabledOnly:
        break;
    }
    return u"Désactivés seuls"_s;
}

namespace {

QRectF pixelRect(const MapView& view, scan::Tile tile)
{
    // The pixel rectangle starts at the north-west corner, hence lat + 1 first; starting from the
    // south-west would give a negative height.
    return QRectF(view.toPixel(QPointF(tile.lon, tile.lat + 1)),
                  view.toPixel(QPointF(tile.lon + 1, tile.lat)));
}

void drawLand(QPainter& painter, const MapView& view, const LandOutlines& land)
{
    const double scale = view.pixelsPerDegree();
    const QPointF origin = view.toPixel(QPointF(0, 0));
    // Smoothed once the coast's turns are several pixels apart; further out, the edges are too
    // many and too small for it to show, and it is most of a frame's cost.
    painter.setRenderHint(QPainter::Antialiasing, scale >= GridFrom);
    // The painter does the mapping, so the cached paths can stay in degrees and serve every view.
    painter.setTransform(QTransform(scale, 0, 0, -scale, origin.x(), origin.y()));
    painter.setPen(QPen(Coast, 0)); // one pixel wide, whatever the zoom
    painter.setBrush(Land);
    painter.drawPath(pathOf(land, scale));
    // The layers painted after this one give their coordinates in pixels.
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void drawGrid(QPainter& painter, const MapView& view, const QRectF& visible)
{
    painter.setPen(QPen(Grid, 1));
    for (double lon = std::floor(visible.left()); lon <= visible.right(); ++lon) {
        const double x = view.toPixel(QPointF(lon, 0)).x();
        painter.drawLine(QPointF(x, 0), QPointF(x, view.size.height()));
    }
    for (double lat = std::floor(visible.top()); lat <= visible.bottom(); ++lat) {
        const double y = view.toPixel(QPointF(0, lat)).y();
        painter.drawLine(QPointF(0, y), QPointF(view.size.width(), y));
    }
}

// The tiles as one image of a pixel a degree, drawn scaled without smoothing: one call, however
// many tiles.
// `conflictsFilled`: far out, where a border would hide the tile, a conflict's tile is red whole.
QImage tileImage(const scan::InstallMap& map, bool conflictsFilled)
{
    QImage image(360, 180, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QRgb colours[5];
    for (int kind = 0; kind < 5; ++kind) {
        QColor colour = colourOf(TileClass(kind));
        colour.setAlpha(200);
        colours[kind] = qPremultiply(colour.rgba());
    }
    for (const scan::MapTile& tile : map.tiles) {
        // Row 0 is the northernmost band, latitude 89, and column 0 is longitude −180: a tile at
        // 48, 2 goes to row 41, column 182. Latitudes must lie in −90..89 and longitudes in
        // −180..179.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(89 - tile.tile.lat));
        line[tile.tile.lon + 180] = colours[int(classOf(tile))];
    }
    if (conflictsFilled) {
        for (const scan::MapConflict& conflict : map.conflicts)
            image.setPixel(conflict.tile.lon + 180, 89 - conflict.tile.lat, Conflict.rgba());
    }
    return image;
}

void drawTiles(QPainter& painter, const MapView& view, const MapScene& scene, const QRectF& visible)
{
    const scan::InstallMap& map = *scene.map;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // A tile this small shows its conflict by its colour, not by a border.
    const bool small = view.pixelsPerDegree() < 6;
    // The image spans the whole world, so stretching it between the world's corners puts each of
    // its pixels exactly on its tile.
    painter.drawImage(QRectF(view.toPixel(QPointF(-180, 90)), view.toPixel(QPointF(180, -90))),
                      tileImage(map, small));
    // Borders as four filled bands: no stroking of thousands of outlines.
    const auto border = [&](const QRectF& r, double width, const QColor& colour) {
        painter.fillRect(QRectF(r.left(), r.top(), r.width(), width), colour);
        painter.fillRect(QRectF(r.left(), r.bottom() - width, r.width(), width), colour);
        painter.fillRect(QRectF(r.left(), r.top(), width, r.height()), colour);
        painter.fillRect(QRectF(r.right() - width, r.top(), width, r.height()), colour);
    };
    for (const scan::MapConflict& conflict : map.conflicts) {
        if (!small && visible.intersects(tileRect(conflict.tile)))
            border(pixelRect(view, conflict.tile), 2, Conflict);
    }
    if (!scene.highlighted)
        return;
    for (const scan::MapTile& tile : map.tiles) {
        const bool mine = std::any_of(tile.uses.begin(), tile.uses.end(), [&](const auto& use) {
            return use.entry == *scene.highlighted;
        });
        // Painted after the conflicts, from one pixel outside the tile to two inside, so on a tile
        // with both the highlight covers the red border.
        if (mine && visible.intersects(tileRect(tile.tile)))
            border(pixelRect(view, tile.tile).adjusted(-1, -1, 1, 1), 3, Highlight);
    }
}

void drawAirports(QPainter& painter, const MapView& view, const scan::InstallMap& map,
                  const QRectF& visible)
{
    const double scale = view.pixelsPerDegree();
    const bool codes = scale >= CodesFrom;
    // Far out, a point is a small square: thousands of them, no rounding to compute.
    const bool round = scale >= GridFrom;
    // The size follows the zoom between bounds: 1.5 at 24 pixels a degree, 3 at 60, and 4 from 80
    // on.
    const double radius = std::clamp(scale / 20, 1.5, 4.0);
    painter.setRenderHint(QPainter::Antialiasing, round);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AirportDot);
    QList<QPointF> far; // drawn after, all at once
    // The view's mapping worked out once: x = lon × scale + x0, y = y0 − lat × scale.
    const QPointF origin = view.toPixel(QPointF(0, 0));
    for (const scan::MapAirport& airport : map.airports) {
        const double lon = airport.position.lon;
        const double lat = airport.position.lat;
        if (lon < visible.left() || lon > visible.right() || lat < visible.top()
            || lat > visible.bottom())
            continue;
        const QPointF pixel(origin.x() + lon * scale, origin.y() - lat * scale);
        if (!round) {
            far << pixel;
            continue;
        }
        painter.drawEllipse(pixel, radius, radius);
        if (codes) {
            // Text is drawn with the pen, which the dots need switched off, so it is set for the
            // code and cleared again before the next dot.
            painter.setPen(AirportDot);
            painter.drawText(pixel + QPointF(radius + 2, -radius),
                             QString::fromUtf8(airport.icao.isEmpty() ? airport.id : airport.icao));
            painter.setPen(Qt::NoPen);
        }
    }
    for (const QPointF& pixel : far)
        painter.fillRect(QRectF(pixel.x() - 1, pixel.y() - 1, 3, 3), AirportDot);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void drawLegend(QPainter& painter, const MapView& view)
{
    const QFontMetrics metrics = painter.fontMetrics();
    const int line = metrics.height() + 2;
    const QList<TileClass> kinds = {TileClass::Ortho, TileClass::Mesh, TileClass::OverlayOnly,
                                    TileClass::AirportOnly, TileClass::DisabledOnly};
    int width = 0;
    for (const TileClass kind : kinds)
        width = std::max(width, metrics.horizontalAdvance(nameOf(kind)));
    // Placed from the bottom up: with five lines of 20 pixels the box is 108 high and starts 116
    // above the image's bottom edge, leaving 8 free below.
    const QRect box(8, view.size.height() - 8 - line * int(kinds.size()) - 8, width + line + 20,
                    line * int(kinds.size()) + 8);
    painter.fillRect(box, QColor(255, 255, 255, 220));
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        const int y = box.top() + 4 + int(i) * line;
        painter.fillRect(QRect(box.left() + 6, y + 2, line - 4, line - 4), colourOf(kinds.at(i)));
        painter.setPen(Qt::black);
        // The point given is the text's baseline, hence the ascent added to the line's top.
        painter.drawText(QPoint(box.left() + line + 8, y + metrics.ascent() + 1),
                         nameOf(kinds.at(i)));
    }
}

// Far out, tiles and airports are thousands of specks: written straight into one layer of the
// frame's size, drawn in one call (the painter would spend more on each call than on its pixels).
QImage farLayer(const MapView& view, const scan::InstallMap& map)
{
    QImage layer(view.size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    const QRect bounds = layer.rect();
    const auto fill = [&](QRect area, QRgb colour) {
        // Clipping to the layer keeps the raw writes below inside its memory. An area wholly
        // outside becomes empty, with bottom above top, and the loop doesn't run.
        area &= bounds;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(layer.scanLine(y));
            std::fill(line + area.left(), line + area.right() + 1, colour);
        }
    };
    QRgb colours[5];
    for (int kind = 0; kind < 5; ++kind) {
        QColor colour = colourOf(TileClass(kind));
        colour.setAlpha(200);
        colours[kind] = qPremultiply(colour.rgba());
    }
    const double scale = view.pixelsPerDegree();
    const QPointF origin = view.toPixel(QPointF(0, 0));
    const auto pixelArea = [&](scan::Tile tile) {
        const int left = int(std::floor(origin.x() + tile.lon * scale));
        const int top = int(std::floor(origin.y() - (tile.lat + 1) * scale));
        // A tile ends one pixel before its eastern neighbour begins, so translucent tiles meet
        // without gap or overlap: with the origin at 512 and 2.844 pixels a degree, longitude 2
        // covers 517 to 519 and longitude 3 starts at 520.
        const int right = int(std::floor(origin.x() + (tile.lon + 1) * scale)) - 1;
        const int bottom = int(std::floor(origin.y() - tile.lat * scale)) - 1;
        // Below one pixel a degree the right edge can fall before the left; the maximum keeps such
        // a tile at least one pixel wide and high.
        return QRect(QPoint(left, top), QPoint(std::max(left, right), std::max(top, bottom)));
    };
    for (const scan::MapTile& tile : map.tiles)
        fill(pixelArea(tile.tile), colours[int(classOf(tile))]);
    // Writes replace what is there instead of blending, so the order decides: conflicts over
    // tiles, airports over both.
    for (const scan::MapConflict& conflict : map.conflicts)
        fill(pixelArea(conflict.tile), Conflict.rgba());
    const QRgb dot = AirportDot.rgba();
    for (const scan::MapAirport& airport : map.airports) {
        const int x = int(std::floor(origin.x() + airport.position.lon * scale));
        const int y = int(std::floor(origin.y() - airport.position.lat * scale));
        fill(QRect(x - 1, y - 1, 3, 3), dot);
    }
    return layer;
}

} // namespace

void drawMap(QPainter& painter, const MapView& view, const MapScene& scene,
             const LandOutlines& land)
{
    painter.save();
    painter.fillRect(QRect(QPoint(0, 0), view.size), Water);
    drawLand(painter, view, land);
    // Taken from the image's corners and not from view.world, which may cover less than the image
    // when their proportions differ.
    const QRectF visible = QRectF(view.toDegrees(QPointF(0, view.size.height())),
                                  view.toDegrees(QPointF(view.size.width(), 0)))
                               .normalized();
    if (view.pixelsPerDegree() >= GridFrom)
        drawGrid(painter, view, visible);
    // farLayer draws no outlines, so a highlighted entry takes the painter's path even far out.
    if (scene.map && view.pixelsPerDegree() < FarUntil && !scene.highlighted) {
        painter.drawImage(QPoint(0, 0), farLayer(view, *scene.map));
    } else if (scene.map) {
        drawTiles(painter, view, scene, visible);
        drawAirports(painter, view, *scene.map, visible);
    }
    drawLegend(painter, view);
    painter.restore();
}

QImage renderMap(const MapView& view, const MapScene& scene, const LandOutlines& land)
{
    // The image starts with undefined pixels; the opaque water that drawMap lays first over its
    // full size is what initialises them.
    QImage image(view.size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    drawMap(painter, view, scene, land);
    return image;
}

const scan::MapTile* tileAt(const scan::InstallMap& map, QPointF degrees)
{
    // Floor, not a cast, which would round towards zero: longitude −0.5 belongs to tile −1, not 0.
    const scan::Tile tile{int(std::floor(degrees.y())), int(std::floor(degrees.x()))};
    // The binary search needs map.tiles sorted by the tile's own `<`. The pointer returned points
    // into that list and is good only as long as the list is left unchanged.
    const auto it = std::lower_bound(
        map.tiles.begin(), map.tiles.end(), tile,
        [](const scan::MapTile& t, const scan::Tile& wanted) { return t.tile < wanted; });
    return it != map.tiles.end() && it->tile == tile ? &*it : nullptr;
}

} // namespace kv::map
