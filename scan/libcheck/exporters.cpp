/*
 * Answers which scenery packs, and which default libraries, export a given library path or family
 * of paths. Both queries walk the installed packs in list order and then the default libraries,
 * and identify a pack by its index and every default library by the shared DefaultSceneryEntry.
 * One fills a table indexed by name id, the other groups entries under case-folded families. Packs
 * pass through one common filter first, so new packs and those without a library header never
 * count.
 */
#include "exporters.h"

#include "scan/formats/nametable.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv::scan {
namespace {

// The library family of an exported path, case-folded; the previous one is kept by its start, since
// a library.txt lists its exports folder by folder.
struct FamilyOfExport
{
    // Start of the last path seen, up to but excluding the separator that ends it; family belongs
    // to this start.
    QByteArray head;
    QString family;
    // The returned reference points at the cached member, so its value lasts only until a call
    // with a different start.
    const QString& of(QByteArrayView path)
    {
        const auto separator = [](char c) { return c == '/' || c == '\\'; };
        qsizetype end = 0;
        while (end < path.size() && !separator(path.at(end)))
            ++end;
        // "lib" alone says too little, so the second part joins the key: "lib/cars/a.obj" gives
        // "lib/cars", while "opensceneryx/a/b.obj" stops at "opensceneryx".
        if (path.first(end) == "lib" && end < path.size()) {
            ++end;
            while (end < path.size() && !separator(path.at(end)))
                ++end;
        }
        const QByteArrayView now = path.first(end);
        if (now != head) {
            head = now.toByteArray();
            family = libraryFamily(QString::fromUtf8(path)).toCaseFolded();
        }
        return family;
    }
};

} // namespace

// Keeps the case of the path, so callers that compare families must fold it themselves.
QString libraryFamily(const QString& path)
{
    // The path's parts, either separator, empty ones skipped: only the first three are needed.
    qsizetype at = 0;
    const auto next = [&] {
        const auto separator = [&] { return path.at(at) == u'/' || path.at(at) == u'\\'; };
        while (at < path.size() && separator())
            ++at;
        const qsizetype start = at;
        while (at < path.size() && !separator())
            ++at;
        return QStringView(path).sliced(start, at - start);
    };
    const QStringView first = next();
    if (first != u"lib")
        return first.toString();
    // A second part counts as a folder only if something follows it: "lib/cars/a.obj" yields
    // "lib/cars", but "lib/a.obj" yields just "lib".
    const QStringView second = next();
    if (second.isEmpty() || next().isEmpty())
        return first.toString();
    QString family = first.toString();
    family += u'/';
    family += second;
    return family;
}

// Keys must be written in lower case because the lookup folds its argument; an unlisted family
// gives a null string.
QString knownLibraryName(const QString& family)
{
    // The libraries real packs need most, by the folder their exports start with.
    static const QHash<QString, QString> known = {
        {u"opensceneryx"_s, u"OpenSceneryX"_s},
        {u"ruscenery"_s, u"RuScenery"_s},
        {u"cdb-library"_s, u"CDB-Library"_s},
        {u"3d_people_library"_s, u"3D People Library"_s},
        {u"misterx_library"_s, u"MisterX Library"_s},
        {u"r2_library"_s, u"R2 Library"_s},
        {u"bs2001"_s, u"BS2001 Object Library"_s},
    };
    return known.value(family.toCaseFolded());
}

// The pointer refers into the pack itself, so it must not outlive the pack or a change to its
// facts.
const LibraryExports* libraryOf(const InstalledPack& pack)
{
    const std::optional<LibraryExports>& library = pack.facts.libraryExports;
    return !pack.isNew && library && library->header ? &*library : nullptr;
}

std::vector<Exporters> exportersOf(const Install& install, const NameTable& names, bool ofEnabled)
{
    // One slot per name id, so the result can be indexed with the ids that the same name table
    // hands out.
    std::vector<Exporters> known(size_t(names.size()));
    const auto exportFrom = [&](const PathSet& paths, qint32 Exporters::*kind, qint32 entry,
                                bool enabledLibrary) {
        for (const QByteArrayView path : paths) {
            const std::optional<quint32> id = names.find(path);
            if (!id)
                continue;
            Exporters& exporters = known[*id];
            // The first entry in walking order wins, while the flag below gathers from all of
            // them.
            if (exporters.*kind == NoEntry)
                exporters.*kind = entry;
            exporters.enabledLibrary |= enabledLibrary;
        }
    };
    for (qsizetype i = 0; i < install.packs.size(); ++i) {
        const InstalledPack& pack = install.packs.at(i);
        const LibraryExports* library = libraryOf(pack);
        if (!library)
            continue;
        const bool enabled = pack.enabled;
        // Without ofEnabled, ordinary exports of enabled packs are skipped, but their backups are
        // still recorded below.
        if (ofEnabled || !enabled)
            exportFrom(library->paths, enabled ? &Exporters::enabled : &Exporters::disabled,
                       qint32(i), enabled);
        // For a disabled pack, backups and ordinary exports share the same field; only an enabled
        // pack's backups are kept apart.
        exportFrom(library->backups, enabled ? &Exporters::backup : &Exporters::disabled, qint32(i),
                   enabled);
    }
    // Coming after the packs, a default library fills only fields no pack has claimed, and it
    // never sets enabledLibrary.
    for (const Install::DefaultLibrary& library : install.defaultLibraries) {
        if (!library.exports.header)
            continue;
        if (ofEnabled)
            exportFrom(library.exports.paths, &Exporters::enabled, DefaultSceneryEntry, false);
        exportFrom(library.exports.backups, &Exporters::backup, DefaultSceneryEntry, false);
    }
    return known;
}

// The families must already be case-folded, or they match nothing; one without exporters gets no
// key in the result.
QHash<QString, QList<qint32>> exportersUnder(const Install& install, const QSet<QString>& families)
{
    QHash<QString, QList<qint32>> exportersOf;
    if (families.isEmpty())
        return exportersOf;
    FamilyOfExport familyOf;
    const auto exportFrom = [&](const LibraryExports& library, qint32 entry) {
        for (const PathSet* paths : {&library.paths, &library.backups}) {
            for (const QByteArrayView path : *paths) {
                const QString& family = familyOf.of(path);
                if (!families.contains(family))
                    continue;
                QList<qint32>& exporters = exportersOf[family];
                // Each entry's paths are handled in one go, so comparing with the last element is
                // enough to avoid duplicates, even across exports and backups.
                if (exporters.isEmpty() || exporters.constLast() != entry)
                    exporters << entry;
            }
        }
    };
    for (qsizetype i = 0; i < install.packs.size(); ++i) {
        if (const LibraryExports* library = libraryOf(install.packs.at(i)))
            exportFrom(*library, qint32(i));
    }
    for (const Install::DefaultLibrary& library : install.defaultLibraries) {
        if (library.exports.header)
            exportFrom(library.exports, DefaultSceneryEntry);
    }
    return exportersOf;
}

bool hasDisabledLibrary(const Install& install)
{
    return std::any_of(install.packs.begin(), install.packs.end(),
                       [](const InstalledPack& pack) { return !pack.enabled && libraryOf(pack); });
}

} // namespace kv::scan
