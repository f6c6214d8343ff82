#include "libcheck.h"

#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "scan/folder.h"
#include "scan/pack.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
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

// Where a path is exported: the first entry in the file's order, or -1 for X-Plane's default
// scenery.
using Exporters = QHash<QString, qsizetype>;
constexpr qsizetype DefaultScenery = -1;

void exportFrom(Exporters& exporters, const QStringList& paths, qsizetype entry)
{
    for (const QString& path : paths) {
        if (!exporters.contains(path))
            exporters.insert(path, entry);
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
    Exporters exported;
    Exporters backups;
    Exporters disabled;
    // What enabled libraries export, for the unused rule: only those names are remembered.
    QSet<QString> libraryPaths;
    for (qsizetype i = 0; i < total; ++i) {
        if (!libraries.at(i) || !libraries.at(i)->header)
            continue;
        const LibraryExports& library = *libraries.at(i);
        if (packs.at(i).enabled) {
            exportFrom(exported, library.paths, i);
            exportFrom(backups, library.backups, i);
            for (const QString& path : library.paths + library.backups)
                libraryPaths.insert(path);
        } else {
            exportFrom(disabled, library.paths, i);
            exportFrom(disabled, library.backups, i);
        }
    }
    for (const LibraryExports& library : defaults) {
        if (!library.header)
            continue;
        exportFrom(exported, library.paths, DefaultScenery);
        exportFrom(backups, library.backups, DefaultScenery);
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
                    if (seen.contains(name))
                        continue;
                    seen.insert(name);
                    if (libraryPaths.contains(name))
                        referenced.insert(name);
                    if (exported.contains(name) || name == BuiltInWater)
                        continue;
                    const std::optional<QString> local = localPath(name);
                    const PackFiles::Found found =
                        local ? files.find(*local) : PackFiles::Found::No;
                    if (found == PackFiles::Found::Exact)
                        continue;
                    Finding finding{name, RefStatus::Missing, kind, dsf.path, QString()};
                    if (const auto by = disabled.constFind(name); by != disabled.constEnd()) {
                        finding.status = RefStatus::Disabled;
                        finding.by = lineOf(*by);
                    } else if (const auto stand = backups.constFind(name);
                               stand != backups.constEnd()) {
                        finding.status = RefStatus::Placeholder;
                        finding.by = lineOf(*stand);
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
