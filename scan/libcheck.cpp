#include "libcheck.h"

#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "scan/folder.h"
#include "scan/nametable.h"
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
// a name in the exact letter case is told from one in another case on every system. A name that
// could lead outside the pack (absolute, with a drive, or climbing with "..") is never looked for.
class PackFiles
{
public:
    explicit PackFiles(QString root) : m_root(std::move(root)) {}

    enum class Found { Exact, OtherCase, No };
    Found find(const QString& name)
    {
        QString path = name;
        path.replace(u'\\', u'/');
        if (path.startsWith(u'/') || (path.size() > 1 && path.at(1) == u':'))
            return Found::No;
        QString at = m_root;
        bool exact = true;
        bool any = false;
        for (const QStringView part : QStringView(path).tokenize(u'/', Qt::SkipEmptyParts)) {
            if (part == u"..")
                return Found::No;
            if (part == u".")
                continue;
            const Listing& listing = listed(at);
            const QString partText = part.toString();
            if (listing.exact.contains(partText)) {
                at += u'/' + partText;
            } else if (const auto other = listing.folded.constFind(partText.toCaseFolded());
                       other != listing.folded.cend()) {
                exact = false;
                at += u'/' + *other;
            } else {
                return Found::No; // most missing names stop here, at the pack's root
            }
            any = true;
        }
        if (!any || !QFileInfo(at).isFile())
            return Found::No;
        return exact ? Found::Exact : Found::OtherCase;
    }

private:
    struct Listing
    {
        QSet<QString> exact;
        QHash<QString, QString> folded; // case-folded name: the name as listed
    };
    const Listing& listed(const QString& folder)
    {
        auto it = m_listings.find(folder);
        if (it == m_listings.end()) {
            Listing listing;
            const Folder items(folder);
            for (const Folder::Item& item : items.items()) {
                listing.exact.insert(item.name);
                listing.folded.insert(item.name.toCaseFolded(), item.name);
            }
            it = m_listings.insert(folder, listing);
        }
        return *it;
    }

    QString m_root;
    QHash<QString, Listing> m_listings;
};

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

std::optional<LibraryCheck>
checkLibraries(const Install& install, const std::function<bool(qsizetype, qsizetype)>& progress)
{
    LibraryCheck check;
    const QList<InstalledPack>& packs = install.packs;
    const qsizetype total = packs.size();
    static const NameTable noNames;
    const NameTable& names = install.names ? *install.names : noNames;
    const auto note = [&](const InstalledPack& pack, const QString& file, const QString& what) {
        check.warnings << FillPlaceholders(
            Localisation::Scan_NotePack(),
            {pack.name, FillPlaceholders(Localisation::Scan_NoteFichier(), {file, what})});
    };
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

    // Who exports what, by name number: enabled entries in the file's order, then the default
    // scenery. A path no DSF names has no number and needs none.
    std::vector<Exporters> known(size_t(names.size()));
    const auto exportFrom = [&](const QStringList& paths, qsizetype Exporters::*kind,
                                qsizetype entry, bool enabledLibrary) {
        for (const QString& path : paths) {
            const std::optional<quint32> id = names.find(path.toUtf8());
            if (!id)
                continue;
            Exporters& exporters = known[*id];
            if (exporters.*kind == NoEntry)
                exporters.*kind = entry;
            exporters.enabledLibrary |= enabledLibrary;
        }
    };
    const auto libraryOf = [&](const InstalledPack& pack) -> const LibraryExports* {
        const std::optional<LibraryExports>& library = pack.facts.libraryExports;
        return !pack.isNew && library && library->header ? &*library : nullptr;
    };
    for (qsizetype i = 0; i < total; ++i) {
        const InstalledPack& pack = packs.at(i);
        if (!pack.isNew && pack.facts.libraryExports) {
            for (const QString& what : pack.facts.libraryExports->notes)
                note(pack, u"library.txt"_s, what);
        }
        const LibraryExports* library = libraryOf(pack);
        if (!library)
            continue;
        const bool enabled = pack.enabled;
        exportFrom(library->paths, enabled ? &Exporters::enabled : &Exporters::disabled, i,
                   enabled);
        exportFrom(library->backups, enabled ? &Exporters::backup : &Exporters::disabled, i,
                   enabled);
    }
    for (const LibraryExports& library : defaults) {
        if (!library.header)
            continue;
        exportFrom(library.paths, &Exporters::enabled, DefaultScenery, false);
        exportFrom(library.backups, &Exporters::backup, DefaultScenery, false);
    }
    const auto lineOf = [&](qsizetype entry) {
        return entry == DefaultScenery ? QString() : packs.at(entry).line;
    };

    // Most names resolve by their number alone; the others once per pack, by their text.
    std::vector<char> referenced(size_t(names.size()), 0);
    std::vector<quint32> seenIn(size_t(names.size()), 0);
    bool unverified = false;
    for (qsizetype i = 0; i < total; ++i) {
        const InstalledPack& pack = packs.at(i);
        if (progress && progress(i, total))
            return std::nullopt;
        if (!pack.enabled || pack.folder.isEmpty() || pack.isNew)
            continue;
        const auto mark = quint32(i + 1);
        PackFiles files(pack.folder);
        PackCheck result;
        result.line = pack.line;
        for (const PackFacts::Dsf& dsf : pack.facts.dsfs) {
            // X-Plane loads a DSF only under its tile's name.
            if (!dsf.tile) {
                note(pack, dsf.path, Localisation::Scan_DsfPasTuile());
                continue;
            }
            if (dsf.names.status != DsfHeader::Status::Read) {
                check.warnings << FillPlaceholders(Localisation::Scan_DsfInutilisable(),
                                                   {pack.name, dsf.path, dsf.names.reason});
                continue;
            }
            for (int k = 0; k < RefKinds; ++k) {
                const auto kind = RefKind(k);
                for (const quint32 id : dsf.names.of(kind)) {
                    const Exporters& exporters = known[id];
                    if (exporters.enabledLibrary)
                        referenced[id] = 1;
                    if (exporters.enabled != NoEntry || seenIn[id] == mark)
                        continue;
                    seenIn[id] = mark; // met again in another DSF of the pack: said once
                    const QString name = nameText(names.name(id));
                    if (name == BuiltInWater)
                        continue;
                    const PackFiles::Found found = files.find(name);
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
    }
    if (progress && progress(total, total))
        return std::nullopt;
    if (unverified)
        check.warnings << FillPlaceholders(Localisation::Scan_LibNonVerifiees(),
                                           {QDir::toNativeSeparators(defaultFolder)});
    // Libraries that nothing enabled uses.
    for (const InstalledPack& pack : packs) {
        const LibraryExports* library = libraryOf(pack);
        if (!pack.enabled || !library || (library->paths.isEmpty() && library->backups.isEmpty()))
            continue;
        const auto used = [&](const QStringList& paths) {
            return std::any_of(paths.begin(), paths.end(), [&](const QString& p) {
                const std::optional<quint32> id = names.find(p.toUtf8());
                return id && referenced[*id];
            });
        };
        if (!used(library->paths) && !used(library->backups))
            check.unusedLibraries << pack.line;
    }
    return check;
}

} // namespace kv::scan
