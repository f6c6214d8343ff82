/*
 * Sorts the packs of an install into tiers, orders them and writes the result as a
 * scenery_packs.ini text with evidence and warnings. Each pack is judged first by its path or
 * name, then by what its folder holds; a second pass finds the airport meshes, which needs the
 * airports of the whole install. The tiers then go to proposedOrder with the lines of the model,
 * if one is given. The order comes back as pointers into the list of entries, which must not grow
 * or go away before the proposal is filled.
 */
#include "proposal.h"

#include "core/text/lineindex.h"
#include "core/text/localisation.h"
#include "core/text/scenerytext.h"
#include "core/text/textpieces.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv::scan {
namespace {

// A pack of the install with where the proposal puts it.
struct Entry : InstalledPack
{
    Tier tier = Tier::Unknown;
    QString evidence;
    Placement placed = Placement::Tier;
};

// The overlays that belong to an ortho set: yOrtho4XP_Overlays, yAutoOrtho_Overlays,
// XPME_Overlays and the like.
bool isOrthoOverlayName(const QString& name)
{
    const QString lower = name.toLower();
    // "overlay" alone is not enough: without an ortho tool's name beside it, "City_Overlay" stays
    // an ordinary overlay.
    return lower.contains(u"overlay"_s)
           && (lower.contains(u"ortho4xp"_s) || lower.contains(u"autoortho"_s)
               || lower.startsWith(u"xpme"_s));
}

// Streamed ortho: empty folders while their program is not running.
bool isStreamedOrthoName(const QString& name)
{
    const QString lower = name.toLower();
    // Overlay names are kept out of the xpme_ case, so that XPME_Overlays is not taken for the
    // ortho itself.
    return lower.startsWith(u"z_ao_"_s) || lower == u"z_autoortho"_s
           || (lower.startsWith(u"xpme_"_s) && !lower.contains(u"overlay"_s));
}

QString tileList(const QList<Tile>& tiles)
{
    QStringList names;
    for (qsizetype i = 0; i < tiles.size() && i < 8; ++i)
        names << tiles.at(i).name();
    if (tiles.size() > 8)
        names << u"\u2026"_s;
    return names.join(u", "_s);
}

QString airportList(const QList<Airport>& airports)
{
    QStringList ids;
    for (qsizetype i = 0; i < airports.size() && i < 6; ++i)
        ids << QString::fromUtf8(airports.at(i).id);
    // The number is the whole count, not the rest: 9 airports give six ids, then the ellipsis and
    // (9).
    if (airports.size() > 6)
        ids << u"\u2026 (%1)"_s.arg(airports.size());
    return ids.join(u", "_s);
}

QString quotedNames(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << u"« %1 »"_s.arg(name);
    return quoted.join(u", "_s);
}

// The tier a pack's place or name alone gives it, when they do.
bool classifyByName(Entry& e)
{
    if (e.path == GlobalAirportsToken) {
        e.tier = Tier::GlobalAirports;
        e.evidence = Localisation::Scan_EvGlobalAirports();
        return true;
    }
    // Separators are made slashes first, so that a path written with backslashes is matched on
    // Windows too.
    if (isAbsolutePathText(e.path)
        && QDir::fromNativeSeparators(e.path).contains(u"/resources/plugins/"_s,
                                                       Qt::CaseInsensitive)) {
        e.tier = Tier::Pinned;
        e.evidence = Localisation::Scan_EvPlugin();
        return true;
    }
    if (e.name.compare(u"Global Airports"_s, Qt::CaseInsensitive) == 0) {
        e.tier = Tier::GlobalAirports;
        e.evidence = Localisation::Scan_EvGlobalAirportsFolder();
        return true;
    }
    if (e.name.startsWith(u"X-Plane Landmarks - "_s, Qt::CaseInsensitive)) {
        e.tier = Tier::Landmarks;
        e.evidence = Localisation::Scan_EvLandmarks();
        return true;
    }
    if (e.name.startsWith(u"X-Plane Airports - "_s, Qt::CaseInsensitive)
        || e.name.startsWith(u"Aerosoft - "_s, Qt::CaseInsensitive)
        || e.name.endsWith(u"Demo Area"_s, Qt::CaseInsensitive)) {
        e.tier = Tier::DefaultAirport;
        e.evidence = Localisation::Scan_EvDefaultAirport();
        return true;
    }
    // Tier and evidence are untouched here, for classify to set from the content.
    return false;
}

// What a pack's folder holds, as evidence.
QStringList contentEvidence(const PackFacts& f)
{
    QStringList evidence;
    if (!f.airports.isEmpty())
        evidence << FillPlaceholders(Localisation::Scan_EvAirports(), {airportList(f.airports)});
    if (f.overlayDsfs + f.baseDsfs > 0) {
        evidence << FillPlaceholders(Localisation::Scan_EvDsf(),
                                     {QString::number(f.overlayDsfs), QString::number(f.baseDsfs)});
        if (f.terrainInPack)
            evidence << Localisation::Scan_EvTerrainInPack();
        else if (f.terrainFromLibrary)
            evidence << Localisation::Scan_EvTerrainLibrary();
    }
    if (f.library)
        evidence << Localisation::Scan_EvLibrary();
    return evidence;
}

// Why a pack with nothing readable has no tier.
QString emptyEvidence(PackFacts::Place place)
{
    switch (place) {
    case PackFacts::Place::Missing:
        return Localisation::Scan_EvMissing();
    case PackFacts::Place::NotAFolder:
        return Localisation::Scan_EvNotFolder();
    case PackFacts::Place::Unreadable:
        return Localisation::Scan_EvUnreadable();
    case PackFacts::Place::Folder:
        break;
    }
    return Localisation::Scan_EvEmpty();
}

// The tier a pack's name or content gives it; the airport-mesh tier is decided later, once every
// custom airport is known.
void classify(Entry& e)
{
    // A pack known by its place or name skips the content, so its evidence is that one sentence.
    if (classifyByName(e))
        return;
    const PackFacts& f = e.facts;
    QStringList evidence = contentEvidence(f);
    // The first match wins, so the order of the tests decides for mixed packs: one with 1 airport
    // and 3 base DSFs is an airport, one with base and overlay DSFs a mesh or ortho, and a
    // library.txt beside DSFs does not make a library. warningsOf reports the first two mixes.
    if (!f.airports.isEmpty()) {
        e.tier = Tier::Airport;
    } else if (f.baseDsfs > 0) {
        e.tier = f.terrainInPack ? Tier::Ortho : Tier::Mesh;
    } else if (f.overlayDsfs > 0) {
        e.tier = isOrthoOverlayName(e.name) ? Tier::OrthoOverlay : Tier::Overlay;
        if (e.tier == Tier::OrthoOverlay)
            evidence << Localisation::Scan_EvOrthoOverlayName();
    } else if (f.library) {
        e.tier = Tier::Library;
    } else if (isOrthoOverlayName(e.name) && f.place != PackFacts::Place::Missing) {
        // The name counts here only once the folder gave no airport, DSF or library. A missing
        // folder falls through to Unknown, where the evidence says that it is missing.
        e.tier = Tier::OrthoOverlay;
        evidence << Localisation::Scan_EvStreamedOrtho();
    } else if (isStreamedOrthoName(e.name) && f.place != PackFacts::Place::Missing) {
        e.tier = Tier::Ortho;
        evidence << Localisation::Scan_EvStreamedOrtho();
    } else {
        e.tier = Tier::Unknown;
        evidence << emptyEvidence(f.place);
    }
    evidence << f.notes;
    e.evidence = evidence.join(u" ; "_s);
}

// The model's line of each entry it lists, by the entry's path (case ignored).
QHash<QString, qsizetype> modelLines(const QString& model)
{
    QHash<QString, qsizetype> lineOf;
    const QList<QStringView> lines = lineViews(model);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const LineKey key = LineKey::of(lines.at(i));
        // insert replaces, so a path the model lists twice counts at its last line. Lines without
        // an entry prefix are passed over but still counted; proposedOrder needs the numbers to
        // compare, not to be consecutive.
        if (key.prefix != EntryPrefix::None)
            lineOf.insert(foldedCase(key.rest), i);
    }
    return lineOf;
}

// The entries in the proposed order, each with what placed it.
QList<const Entry*> ordered(QList<Entry>& entries, const std::optional<QString>& model)
{
    // Empty without a model and for a model with no entries alike: each item then gets -1, and the
    // order is the one by tier.
    const QHash<QString, qsizetype> lineOf =
        model ? modelLines(*model) : QHash<QString, qsizetype>();
    QList<OrderItem> items;
    items.reserve(entries.size());
    for (const Entry& e : entries)
        items.append(
            {e.tier, e.isNew, lineOf.isEmpty() ? -1 : lineOf.value(foldedCase(e.path), -1)});
    QList<const Entry*> result;
    result.reserve(entries.size());
    for (const OrderPlace& place : proposedOrder(items)) {
        // A reference, so that `placed` is written into the caller's entry; the pointer kept stays
        // valid because no entry is added or removed.
        Entry& e = entries[place.item];
        e.placed = place.placed;
        result << &e;
    }
    return result;
}

// `order` is walked from top to bottom, so the first name gathered for an airport or a tile is the
// highest pack, the one the warning names as winner. Disabled packs are left out of these two
// checks, but not of the ones on mixed content.
QStringList warningsOf(const QList<const Entry*>& order, const QList<Entry>& entries)
{
    QStringList warnings;
    // Airports defined twice: the highest enabled pack wins.
    QMap<QByteArray, QStringList> byId;
    for (const Entry* e : order) {
        if (!e->enabled)
            continue;
        // A pack that holds the same id twice must count once, or it would be reported as clashing
        // with itself.
        QSet<QByteArray> seen;
        for (const Airport& airport : e->facts.airports) {
            if (!seen.contains(airport.id)) {
                seen.insert(airport.id);
                byId[airport.id] << e->name;
            }
        }
    }
    for (auto it = byId.cbegin(); it != byId.cend(); ++it) {
        if (it->size() > 1)
            warnings << FillPlaceholders(
                Localisation::Scan_WarnSameAirport(),
                {QString::fromUtf8(it.key()), quotedNames(*it), it->constFirst()});
    }
    for (const Entry* e : order) {
        if (e->tier == Tier::Airport && e->facts.baseDsfs > 0)
            warnings << FillPlaceholders(Localisation::Scan_WarnAirportMesh(),
                                         {e->name, tileList(e->facts.baseTiles)});
        if ((e->tier == Tier::Mesh || e->tier == Tier::Ortho || e->tier == Tier::AirportMesh)
            && e->facts.overlayDsfs > 0)
            warnings << FillPlaceholders(Localisation::Scan_WarnMixed(),
                                         {e->name, tileList(e->facts.baseTiles)});
    }
    // Tiles with a base mesh in more than one enabled pack, grouped by the packs involved.
    QMap<Tile, QStringList> byTile;
    for (const Entry* e : order) {
        if (!e->enabled)
            continue;
        for (const Tile& tile : e->facts.baseTiles)
            byTile[tile] << e->name;
    }
    // With tiles A and B both in packs X and Y, and C in Y and Z, two warnings come out: A and B
    // for X, Y, then C for Y, Z. packOrder keeps the groups in the order of their first tile,
    // where the map alone would sort them by pack names.
    QMap<QStringList, QList<Tile>> byPacks;
    QList<QStringList> packOrder;
    for (auto it = byTile.cbegin(); it != byTile.cend(); ++it) {
        if (it->size() < 2)
            continue;
        if (!byPacks.contains(*it))
            packOrder << *it;
        byPacks[*it] << it.key();
    }
    for (const QStringList& packs : packOrder)
        warnings << FillPlaceholders(
            Localisation::Scan_WarnSameTile(),
            {tileList(byPacks.value(packs)), quotedNames(packs), packs.constFirst()});
    // The global airports.
    const bool hasGlobal = std::any_of(entries.begin(), entries.end(), [](const Entry& e) {
        // An entry without a folder counts as it stands; one with a folder counts unless that
        // folder is missing.
        return e.tier == Tier::GlobalAirports
               && (e.folder.isEmpty() || e.facts.place != PackFacts::Place::Missing);
    });
    bool malformed = false;
    for (const Entry& e : entries) {
        // An entry that holds the word but got another tier does not match the token exactly, for
        // instance by its case. Its own warning then stands in for the general one below.
        if (e.tier != Tier::GlobalAirports
            && e.path.contains(u"GLOBAL_AIRPORTS"_s, Qt::CaseInsensitive)) {
            warnings << FillPlaceholders(Localisation::Scan_WarnBadGlobalAirports(), {e.line});
            malformed = true;
        }
    }
    if (!hasGlobal && !malformed)
        warnings << Localisation::Scan_WarnNoGlobalAirports();
    return warnings;
}

} // namespace

namespace {

// Every entry of `install` with its tier and evidence, in the file's order; a small base mesh on
// the tile of one of this install's custom airports is that airport's mesh.
QList<Entry> classified(const Install& install)
{
    QList<Entry> entries;
    entries.reserve(install.packs.size());
    for (const InstalledPack& pack : install.packs) {
        Entry e;
        // Copies the install's part alone; the other fields keep their defaults for classify and
        // ordered to fill.
        static_cast<InstalledPack&>(e) = pack;
        classify(e);
        // Must come after classify, which overwrites the evidence.
        if (e.isNew)
            e.evidence = Localisation::Scan_EvNew() + u" ; "_s + e.evidence;
        entries << e;
    }
    // The first airport on a tile, in the file's order, is the one the evidence names. Default and
    // global airport packs are not asked, so they turn no mesh into an airport mesh.
    QHash<QString, QString> airportOfTile;
    for (const Entry& e : entries) {
        if (e.tier != Tier::Airport)
            continue;
        for (const Airport& airport : e.facts.airports) {
            if (airport.tile && !airportOfTile.contains(airport.tile->name()))
                airportOfTile.insert(airport.tile->name(), QString::fromUtf8(airport.id));
        }
    }
    // A loop of its own, because a mesh may stand above its airport in the file. One to four base
    // tiles qualify: a mesh of 2 tiles with an airport on one becomes AirportMesh, one of 5 stays
    // Mesh.
    for (Entry& e : entries) {
        if ((e.tier != Tier::Mesh && e.tier != Tier::Ortho) || e.facts.baseTiles.isEmpty()
            || e.facts.baseTiles.size() > 4)
            continue;
        for (const Tile& tile : e.facts.baseTiles) {
            const QString airport = airportOfTile.value(tile.name());
            if (!airport.isEmpty()) {
                e.tier = Tier::AirportMesh;
                e.evidence +=
                    u" ; "_s + FillPlaceholders(Localisation::Scan_EvAirportTile(), {airport});
                break;
            }
        }
    }
    return entries;
}

} // namespace

// New folders are included, so each tier has the index of its pack in install.packs; mapOf relies
// on this.
QList<Tier> tiersOf(const Install& install)
{
    QList<Tier> tiers;
    for (const Entry& e : classified(install))
        tiers << e.tier;
    return tiers;
}

// The packs and their model lines are added in one pass, so both have the same order; reportRows
// needs that to search the model forward.
Proposal proposeFor(const Install& install, const std::optional<QString>& model)
{
    QList<Entry> entries = classified(install);

    const QList<const Entry*> order = ordered(entries, model);
    Proposal proposal;
    QStringList modelLines = splitLines(TxtDebSpack);
    const QStringList lines = splitLines(install.iniText);
    // The blank line X-Plane writes after the header, when the user's file has it: the model then
    // has the same lines as the file, and reordering by it finds nothing missing.
    if (lines.size() > HeaderLineCount && lines.at(HeaderLineCount).isEmpty())
        modelLines << QString();
    for (const Entry* e : order) {
        proposal.packs.append({e->line, e->tier, e->evidence, e->isNew, e->placed});
        modelLines << e->line;
    }
    // join puts TxtEoF only between lines; the second one ends the last line.
    proposal.model = modelLines.join(TxtEoF) + TxtEoF;
    proposal.warnings = install.warnings + warningsOf(order, entries);
    return proposal;
}

} // namespace kv::scan
