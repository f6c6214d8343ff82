/*
 * Maps an install tile by tile: which packs have DSFs on a tile, whose base mesh is drawn, and
 * which packs clash there. usesOf gathers the uses in the file's order, and the rest depends on
 * it, as a lower index means a higher pack. mapOf takes the tiers from tiersOf, works out the
 * drawn base and the conflicts of each tile, then adds the airports that have a position. What
 * cannot be placed ends as a note.
 */
#include "tilemap.h"

#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "scan/install/pack.h"
#include "scan/proposal/proposal.h"

#include <QMap>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv::scan {
namespace {

bool isMesh(Tier tier)
{
    return tier == Tier::Mesh || tier == Tier::Ortho || tier == Tier::AirportMesh;
}

// The upper bounds stop one short of 90 and 180 because a tile spans one degree from its
// south-west corner.
bool onEarth(Tile tile)
{
    return tile.lat >= -90 && tile.lat <= 89 && tile.lon >= -180 && tile.lon <= 179;
}

QString fileNameOf(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so the whole path is kept.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// The advice of a conflict, naming the packs by their folders.
QString adviceOf(TileConflictKind kind, const QList<qsizetype>& entries, const Install& install)
{
    // Entry 0 is the upper pack and entry 1 the lower one, as tileConflicts lists them.
    // DisabledAlone has entry 0 alone, so name(1) must not be asked there.
    const auto name = [&](qsizetype i) { return install.packs.at(entries.at(i)).name; };
    switch (kind) {
    case TileConflictKind::AirportUnderMesh:
        return FillPlaceholders(Localisation::Scan_CarteAeroportSousMaillage(), {name(1), name(0)});
    case TileConflictKind::HiddenBase:
        return FillPlaceholders(Localisation::Scan_CarteMaillageCache(), {name(1), name(0)});
    case TileConflictKind::OverlayUnderBase:
        return FillPlaceholders(Localisation::Scan_CarteSurcoucheSousMaillage(),
                                {name(1), name(0)});
    case TileConflictKind::DisabledAlone:
        return FillPlaceholders(Localisation::Scan_CarteDesactiveSeul(), {name(0)});
    }
    return {};
}

// Each entry's uses of the tiles its DSFs name; what cannot be placed goes to `notes`.
QMap<Tile, QList<TileUse>> usesOf(const Install& install, const QList<Tier>& tiers,
                                  QStringList& notes)
{
    QMap<Tile, QList<TileUse>> byTile;
    for (qsizetype i = 0; i < install.packs.size(); ++i) {
        const InstalledPack& pack = install.packs.at(i);
        if (pack.isNew || pack.folder.isEmpty())
            continue; // X-Plane reads only the file's entries
        // One use per tile for this pack, however many DSFs it has there: a single base DSF among
        // overlays makes the use a base.
        QMap<Tile, TileUse> mine;
        for (const PackFacts::Dsf& dsf : pack.facts.dsfs) {
            const std::optional<Tile> tile = tileOfDsfName(fileNameOf(dsf.path));
            if (!tile) {
                notes << FillPlaceholders(Localisation::Scan_CartePasTuile(),
                                          {pack.name, dsf.path});
                continue;
            }
            if (!onEarth(*tile)) {
                notes << FillPlaceholders(Localisation::Scan_CarteHorsTerre(),
                                          {pack.name, tile->name()});
                continue;
            }
            if (dsf.names.status != DsfStatus::Read)
                continue; // X-Plane cannot use it: the check names it
            TileUse& use = mine[*tile];
            use.entry = i;
            use.enabled = pack.enabled;
            use.tier = tiers.value(i, Tier::Unknown);
            use.base |= !dsf.overlay;
        }
        for (const Airport& airport : pack.facts.airports) {
            // An airport on a tile where this pack has no usable DSF makes no use; without the
            // test, operator[] would add an empty one.
            if (airport.tile && mine.contains(*airport.tile))
                mine[*airport.tile].airportHere = true;
        }
        for (auto it = mine.cbegin(); it != mine.cend(); ++it)
            byTile[it.key()] << *it;
    }
    return byTile;
}

} // namespace

std::optional<qsizetype> drawnBase(const QList<TileUse>& uses)
{
    for (qsizetype i = 0; i < uses.size(); ++i) {
        if (uses.at(i).enabled && uses.at(i).base)
            return i;
    }
    return std::nullopt;
}

QString tileConflictKey(TileConflictKind kind)
{
    // Indexed by the enumerator's value, so both orders must agree; a value out of range gives an
    // empty string.
    static const QStringList keys = {u"airport_under_mesh"_s, u"hidden_mesh"_s,
                                     u"overlay_under_mesh"_s, u"disabled_alone"_s};
    return keys.value(int(kind));
}

QList<TileConflict> tileConflicts(const QList<TileUse>& uses)
{
    QList<TileConflict> conflicts;
    // Also true of an empty list, which then gives no conflict.
    if (std::none_of(uses.begin(), uses.end(), [](const TileUse& u) { return u.enabled; })) {
        for (qsizetype i = 0; i < uses.size(); ++i)
            conflicts.append({TileConflictKind::DisabledAlone, {i}});
        return conflicts;
    }
    const std::optional<qsizetype> drawn = drawnBase(uses);
    // With 0 an overlay, 1 a mesh, 2 a custom airport of this tile and 3 an overlay, all enabled,
    // the drawn base is 1: nothing is said of 0 and 1, then come AirportUnderMesh {1, 2} and
    // OverlayUnderBase {1, 3}.
    for (qsizetype i = 0; i < uses.size(); ++i) {
        const TileUse& use = uses.at(i);
        if (!use.enabled)
            continue;
        // A custom airport of this tile with a mesh or ortho above it: said once, as that.
        if (use.tier == Tier::Airport && use.airportHere) {
            // The search ends before i, so a mesh below the airport does not count.
            const auto mesh = std::find_if(uses.begin(), uses.begin() + i, [](const TileUse& u) {
                return u.enabled && u.base && isMesh(u.tier);
            });
            if (mesh != uses.begin() + i) {
                conflicts.append({TileConflictKind::AirportUnderMesh, {mesh - uses.begin(), i}});
                continue;
            }
        }
        // An airport with no mesh above it is judged here like other packs: the base drawn over it
        // may belong to another airport pack.
        if (!drawn || i <= *drawn)
            continue;
        conflicts.append(
            {use.base ? TileConflictKind::HiddenBase : TileConflictKind::OverlayUnderBase,
             {*drawn, i}});
    }
    return conflicts;
}

InstallMap mapOf(const Install& install)
{
    InstallMap map;
    const QList<Tier> tiers = tiersOf(install);
    const QMap<Tile, QList<TileUse>> byTile = usesOf(install, tiers, map.notes);
    for (auto it = byTile.cbegin(); it != byTile.cend(); ++it) {
        MapTile tile{it.key(), *it, drawnBase(*it)};
        for (const TileConflict& conflict : tileConflicts(tile.uses)) {
            QList<qsizetype> entries;
            // A conflict holds indexes into the tile's uses; the map and adviceOf want indexes
            // into install.packs.
            for (const qsizetype use : conflict.uses)
                entries << tile.uses.at(use).entry;
            map.conflicts.append(
                {tile.tile, conflict.kind, entries, adviceOf(conflict.kind, entries, install)});
        }
        map.tiles << std::move(tile);
    }
    for (qsizetype i = 0; i < install.packs.size(); ++i) {
        const InstalledPack& pack = install.packs.at(i);
        if (pack.isNew)
            continue;
        // Airports of disabled packs are mapped as well, and need no DSF to be.
        for (const Airport& airport : pack.facts.airports) {
            if (!airport.position) {
                map.notes << FillPlaceholders(Localisation::Scan_CarteAeroportSansPlace(),
                                              {pack.name, QString::fromUtf8(airport.id)});
                continue;
            }
            map.airports.append({airport.id, airport.icao, airport.name, *airport.position, i});
        }
    }
    if (map.tiles.isEmpty() && map.airports.isEmpty())
        map.notes << Localisation::Scan_CarteVide();
    return map;
}

} // namespace kv::scan
