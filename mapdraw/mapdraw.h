#pragma once

#include "scan/install/install.h"
#include "scan/proposal/tilemap.h"

#include <QByteArrayView>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

namespace kv::map {

// The world's land, as rings of points in degrees (x longitude, y latitude).
struct LandOutlines
{
    std::vector<QPolygonF> rings;
};
// The outlines of a file of the program's layout (see scripts/landoutline.py); nullopt when it is
// not one.
std::optional<LandOutlines> parseLandOutlines(QByteArrayView bytes);
// Those compiled into the program, read once.
const LandOutlines& landOutlines();

// What a tile shows: the kind of pack whose ground X-Plane draws there, else what lies on it.
enum class TileClass { Ortho, Mesh, OverlayOnly, AirportOnly, DisabledOnly };
TileClass classOf(const scan::MapTile& tile);
QColor colourOf(TileClass kind);
// Its name in the legend, in French.
QString nameOf(TileClass kind);

// The part of the world a drawing shows, in degrees (x longitude, y latitude, y growing north),
// on an image of `size` pixels: equirectangular, as many pixels a degree both ways.
struct MapView
{
    QRectF world{-180, -90, 360, 180};
    QSize size{1024, 512};

    double pixelsPerDegree() const;
    QPointF toPixel(QPointF degrees) const;
    QPointF toDegrees(QPointF pixel) const;
    // Zoomed by `factor` (> 1 closer) around `pixel`, which keeps its place.
    MapView zoomed(QPointF pixel, double factor) const;
    // Moved by `pixels` (the world follows the pointer).
    MapView panned(QPointF pixels) const;
};
// The view that shows every tile and airport of `map` ("Tout voir"); the whole world when none.
MapView fitting(const scan::InstallMap& map, QSize size);

// What a drawing shows besides the land: the map's tiles by class, red borders on tiles with a
// conflict, airports as points (their ICAO written once zoomed in), the tiles of `highlighted`
// (the entry's index in the install's packs) outlined.
struct MapScene
{
    const scan::InstallMap* map = nullptr;
    const scan::Install* install = nullptr;
    std::optional<qsizetype> highlighted;
};
void drawMap(QPainter& painter, const MapView& view, const MapScene& scene,
             const LandOutlines& land = landOutlines());
QImage renderMap(const MapView& view, const MapScene& scene,
                 const LandOutlines& land = landOutlines());

// The tile under a point of the world, if the map has one there.
const scan::MapTile* tileAt(const scan::InstallMap& map, QPointF degrees);

} // namespace kv::map
