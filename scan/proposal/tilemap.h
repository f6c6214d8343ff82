#pragma once

#include "scan/formats/aptdat.h"
#include "scan/install/install.h"
#include "scan/proposal/tierorder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv::scan {

// A pack as one tile sees it.
struct TileUse
{
    qsizetype entry = 0; // its index in the install's packs
    bool enabled = true;
    bool base = false; // a base DSF (not an overlay) on this tile; else overlays only
    Tier tier = Tier::Unknown;
    bool airportHere = false; // one of its custom airports lies on this tile
};

// Which of `uses` (in the file's order) X-Plane draws the ground of: the first enabled one with a
// base DSF there. X-Plane loads one base DSF per tile and stops looking.
std::optional<qsizetype> drawnBase(const QList<TileUse>& uses);

enum class TileConflictKind {
    AirportUnderMesh, // a mesh or ortho above a custom airport of this tile: it may be flattened
    HiddenBase,       // a second base DSF below the one drawn: never seen
    OverlayUnderBase, // overlays below the base drawn: X-Plane does not load them
    DisabledAlone,    // only disabled packs on the tile: nothing of them is drawn
};
// Its key, as JSON names it ("airport_under_mesh"…).
QString tileConflictKey(TileConflictKind kind);

struct TileConflict
{
    TileConflictKind kind = TileConflictKind::HiddenBase;
    QList<qsizetype> uses; // indices in the tile's uses: the one that hides first
};

// What is wrong on one tile, by the rules above, in the file's order.
QList<TileConflict> tileConflicts(const QList<TileUse>& uses);

struct MapTile
{
    Tile tile;
    QList<TileUse> uses; // in the file's order
    std::optional<qsizetype> drawn;
};

struct MapAirport
{
    QByteArray id;
    QByteArray icao;
    QByteArray name;
    Position position;
    qsizetype entry = 0;
};

struct MapConflict
{
    Tile tile;
    TileConflictKind kind = TileConflictKind::HiddenBase;
    QList<qsizetype> entries; // indices in the install's packs
    QString advice;           // in French
};

// An install by tile: for each 1° tile, the entries of the file with a DSF there; every airport
// of an entry's apt.dat with a place; what is wrong where. Notes (in French) name what cannot be
// placed: a DSF whose name is no tile, a tile beyond the Earth, an airport without a place.
struct InstallMap
{
    QList<MapTile> tiles; // sorted by tile
    QList<MapAirport> airports;
    QList<MapConflict> conflicts;
    QStringList notes;
};

// The map of an install already read (see scanInstall); no DSF is read again.
InstallMap mapOf(const Install& install);

} // namespace kv::scan
