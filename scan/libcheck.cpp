#include "libcheck.h"

#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "scan/folder.h"
#include "scan/pack.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>

using namespace Qt::StringLiterals;

namespace kv::scan {
namespace {

// The pack's own files, looked up component by component in listings read once each, so that
// a name in the exact letter case is told from one in another case on every system.
class PackFiles
{
public:
    explicit PackFiles(QString root) : m_root(std::move(root)) {}

    enum class Found { Exact, OtherCase, No };
    Found find(const QString& relative)
    {
        const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
        if (parts.isEmpty())
            return Found::No;
        QString at = m_root;
        bool exact = true;
        for (const QString& part : parts) {
            const QStringList& names = listing(at);
            if (names.contains(part)) {
                at += u'/' + part;
                continue;
            }
            const auto other = std::find_if(names.begin(), names.end(), [&](const QString& n) {
                return n.compare(part, Qt::CaseInsensitive) == 0;
            });
            if (other == names.end())
                return Found::No;
            exact = false;
            at += u'/' + *other;
        }
        if (!QFileInfo(at).isFile())
            return Found::No;
        return exact ? Found::Exact : Found::OtherCase;
    }

private:
    const QStringList& listing(const QString& folder)
    {
        auto it = m_listings.find(folder);
        if (it == m_listings.end()) {
            QStringList names;
            const Folder listed(folder);
            for (const Folder::Item& item : listed.items())
                names << item.name;
            it = m_listings.insert(folder, names);
        }
        return *it;
    }

    QString m_root;
    QHash<QString, QStringList> m_listings;
};

// A name as a path inside its pack ("\" read as "/"), or nullopt for one that could lead outside
// it: absolute, with a drive, or climbing with "..".
std::optional<QString> localPath(const QString& name)
{
    QString path = name;
    path.replace(u'\\', u'/');
    if (path.startsWith(u'/') || (path.size() > 1 && path.at(1) == u':'))
        return std::nullopt;
    QStringList kept;
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u"..")
            return std::nullopt;
        if (part != u".")
            kept << part;
    }
    return kept.join(u'/');
}

const QString BuiltInWater = u"terrain_Water"_s;

// Who exports a path, by kind of export: the first entry in the file's order, DefaultScenery for
// X-Plane's own, NoEntry for none. One look-up per name answers every rule.
constexpr qsizetype NoEntry = -2;
constexpr qsizetype DefaultScenery = -1;
struct Exporters
{
    qsizetype enabled = NoEntry; // any export but EXPORT_BACKUP of an enabled entry or default
    qsizetype backup = NoEntry;  // EXPORT_BACKUP of an enabled entry or default
    qsizetype disabled = NoEntry;
    bool enabledLibrary = false; // exported by an enabled entry: counts for the unused rule
};

void exportFrom(QHash<QString, Exporters>& known, const QStringList& paths,
                qsizetype Exporters::*kind, qsizetype entry, bool enabledLibrary)
{
    for (const QString& path : paths) {
        Exporters& exporters = known[path];
        if (exporters.*kind == NoEntry)
            exporters.*kind = entry;
        exporters.enabledLibrary |= enabledLibrary;
    }
}

} // namespace

QString refStatusKey(RefStatus status)
{
    static const QStringList keys = {u"missing"_s, u"disabled"_s, u"placeholder"_s, u"case"_s,
                                     u"unverified"_s};
    return keys.value(int(status));
}

QString refKindKey(RefKind kind)
{
    static const QStringList keys = {u"terrain"_s, u"object"_s, u"polygon"_s, u"network"_s};
    return keys.value(int(kind));
}

QString refStatusName(RefStatus status)
{
    return Localisation::Scan_StatutsReferences().split(u'\n').value(int(status));
}

QString libraryFamily(const QString& path)
{
    const QStringList parts = QString(path).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    if (parts.size() > 2 && parts.constFirst() == u"lib")
        return parts.at(0) + u'/' + parts.at(1);
    return parts.value(0);
}

QString FindingGroup::examples(qsizetype count) const
{
    QStringList shown = paths.first(std::min(count, paths.size()));
    if (paths.size() > count)
        shown << u"\u2026"_s;
    return shown.join(u", "_s);
}

QList<FindingGroup> groupedFindings(const PackCheck& pack)
{
    QMap<std::pair<int, QString>, FindingGroup> groups;
    for (const Finding& finding : pack.findings) {
        const QString family = libraryFamily(finding.path);
        FindingGroup& group = groups[{int(finding.status), family}];
        if (group.paths.isEmpty()) {
            group.status = finding.status;
            group.family = family;
            group.by = finding.by;
        }
        group.paths << finding.path;
    }
    return groups.values();
}

QStringList neededLibraries(const LibraryCheck& check)
{
    QStringList needed;
    for (const PackCheck& pack : check.packs) {
        for (const Finding& finding : pack.findings) {
            if (finding.status == RefStatus::Disabled && !needed.contains(finding.by))
                needed << finding.by;
        }
    }
    return needed;
}

PackReferences readPackReferences(const QString& folder, PackPart part,
                                  const std::function<bool()>& cancelled)
{
    PackReferences refs;
    const auto note = [&](const QString& file, const QString& what) {
        refs.notes << FillPlaceholders(Localisation::Scan_NoteFichier(),
                                       {QDir(folder).relativeFilePath(file), what});
    };
    using Kind = Folder::Item::Kind;
    const Folder root(folder);
    if (!root.listed())
        return refs;
    if (part == PackPart::Library) {
        if (const auto library = root.child(u"library.txt"_s);
            library && library->kind == Kind::File) {
            const QString path = root.filePath(library->name);
            refs.library = readLibraryTxt(path);
            for (const QString& what : refs.library->notes)
                note(path, what);
        }
        return refs;
    }
    const auto navItem = root.child(u"Earth nav data"_s);
    if (!navItem || navItem->kind != Kind::Folder)
        return refs;
    const Folder nav(root.filePath(navItem->name));
    for (const Folder::Item& bucketItem : nav.items()) {
        if (bucketItem.kind != Kind::Folder)
            continue;
        const Folder bucket(nav.filePath(bucketItem.name));
        for (const Folder::Item& file : bucket.items()) {
            if (!file.name.endsWith(u".dsf"_s, Qt::CaseInsensitive))
                continue;
            if (cancelled && cancelled())
                return refs;
            const QString path = bucket.filePath(file.name);
            if (file.kind != Kind::File) {
                note(path, Localisation::Scan_PasUnFichier());
                continue;
            }
            // X-Plane loads a DSF only under its tile's name.
            if (!tileOfDsfName(file.name)) {
                note(path, Localisation::Scan_DsfPasTuile());
                continue;
            }
            refs.dsfs.append({QDir(folder).relativeFilePath(path), readDsfDefinitions(path)});
        }
    }
    return refs;
}

std::optional<LibraryCheck>
checkLibraries(const Install& install, const std::function<bool(qsizetype, qsizetype)>& progress)
{
    LibraryCheck check;
    const QList<InstalledPack>& packs = install.packs;
    const qsizetype total = packs.size();
    // First every entry's library (small), then each enabled pack's DSFs one pack at a time: what
    // is kept does not grow with the number of names the DSFs hold.
    QList<std::optional<LibraryExports>> libraries(total);
    for (qsizetype i = 0; i < total; ++i) {
        const InstalledPack& pack = packs.at(i);
        if (pack.folder.isEmpty() || pack.isNew)
            continue;
        PackReferences refs = readPackReferences(pack.folder, PackPart::Library);
        libraries[i] = std::move(refs.library);
        for (const QString& note : refs.notes)
            check.warnings << FillPlaceholders(Localisation::Scan_NotePack(), {pack.name, note});
    }
    const QString defaultFolder = QDir(install.xplaneRoot).filePath(u"Resources/default scenery"_s);
    check.defaultScenery = QFileInfo(defaultFolder).isDir();
    QList<LibraryExports> defaults;
    if (check.defaultScenery) {
        const Folder folder(defaultFolder);
        for (const Folder::Item& item : folder.items()) {
            const QString library = QDir(folder.filePath(item.name)).filePath(u"library.txt"_s);
            if (item.kind == Folder::Item::Kind::Folder && QFileInfo(library).isFile())
                defaults << readLibraryTxt(library);
        }
    }

    // Who exports what: enabled entries in the file's order, then the default scenery.
    QHash<QString, Exporters> known;
    for (qsizetype i = 0; i < total; ++i) {
        if (!libraries.at(i) || !libraries.at(i)->header)
            continue;
        const LibraryExports& library = *libraries.at(i);
        const bool enabled = packs.at(i).enabled;
        exportFrom(known, library.paths, enabled ? &Exporters::enabled : &Exporters::disabled, i,
                   enabled);
        exportFrom(known, library.backups, enabled ? &Exporters::backup : &Exporters::disabled, i,
                   enabled);
    }
    for (const LibraryExports& library : defaults) {
        if (!library.header)
            continue;
        exportFrom(known, library.paths, &Exporters::enabled, DefaultScenery, false);
        exportFrom(known, library.backups, &Exporters::backup, DefaultScenery, false);
    }
    const auto lineOf = [&](qsizetype entry) {
        return entry == DefaultScenery ? QString() : packs.at(entry).line;
    };

    QSet<QString> referenced;
    bool unverified = false;
    for (qsizetype i = 0; i < total; ++i) {
        const InstalledPack& pack = packs.at(i);
        if (!pack.enabled || pack.folder.isEmpty() || pack.isNew) {
            if (progress && progress(i + 1, total))
                return std::nullopt;
            continue;
        }
        const PackReferences refs = readPackReferences(
            pack.folder, PackPart::Dsfs, [&] { return progress && progress(i, total); });
        for (const QString& note : refs.notes)
            check.warnings << FillPlaceholders(Localisation::Scan_NotePack(), {pack.name, note});
        PackFiles files(pack.folder);
        PackCheck result;
        result.line = pack.line;
        QSet<QString> seen;
        for (const PackReferences::Dsf& dsf : refs.dsfs) {
            const DsfDefinitions& d = dsf.definitions;
            if (d.status != DsfHeader::Status::Read) {
                check.warnings << FillPlaceholders(Localisation::Scan_DsfInutilisable(),
                                                   {pack.name, dsf.path, d.reason});
                continue;
            }
            const std::pair<const QStringList*, RefKind> tables[] = {
                {&d.terrains, RefKind::Terrain},
                {&d.objects, RefKind::Object},
                {&d.polygons, RefKind::Polygon},
                {&d.networks, RefKind::Network},
            };
            for (const auto& [names, kind] : tables) {
                for (const QString& name : *names) {
                    const qsizetype before = seen.size();
                    seen.insert(name);
                    if (seen.size() == before)
                        continue; // met in another DSF of the pack
                    const auto it = known.constFind(name);
                    const Exporters exporters = it == known.constEnd() ? Exporters() : *it;
                    if (exporters.enabledLibrary)
                        referenced.insert(name);
                    if (exporters.enabled != NoEntry || name == BuiltInWater)
                        continue;
                    const std::optional<QString> local = localPath(name);
                    const PackFiles::Found found =
                        local ? files.find(*local) : PackFiles::Found::No;
                    if (found == PackFiles::Found::Exact)
                        continue;
                    Finding finding{name, RefStatus::Missing, kind, dsf.path, QString()};
                    if (exporters.disabled != NoEntry) {
                        finding.status = RefStatus::Disabled;
                        finding.by = lineOf(exporters.disabled);
                    } else if (exporters.backup != NoEntry) {
                        finding.status = RefStatus::Placeholder;
                        finding.by = lineOf(exporters.backup);
                    } else if (found == PackFiles::Found::OtherCase) {
                        finding.status = RefStatus::Case;
                    } else if (name.startsWith(u"lib/"_s) && !check.defaultScenery) {
                        finding.status = RefStatus::Unverified;
                        unverified = true;
                    }
                    result.findings << finding;
                }
            }
        }
        if (!result.findings.isEmpty())
            check.packs << result;
        if (progress && progress(i + 1, total))
            return std::nullopt;
    }
    if (unverified)
        check.warnings << FillPlaceholders(Localisation::Scan_LibNonVerifiees(),
                                           {QDir::toNativeSeparators(defaultFolder)});
    // Libraries that nothing enabled uses.
    for (qsizetype i = 0; i < total; ++i) {
        const std::optional<LibraryExports>& library = libraries.at(i);
        if (!packs.at(i).enabled || !library || !library->header
            || (library->paths.isEmpty() && library->backups.isEmpty()))
            continue;
        const auto used = [&](const QStringList& paths) {
            return std::any_of(paths.begin(), paths.end(),
                               [&](const QString& p) { return referenced.contains(p); });
        };
        if (!used(library->paths) && !used(library->backups))
            check.unusedLibraries << packs.at(i).line;
    }
    return check;
}

} // namespace kv::scan
