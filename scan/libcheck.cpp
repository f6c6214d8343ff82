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

#include <optional>
#include <tuple>

using namespace Qt::StringLiterals;

namespace kv::scan {
namespace {

// A name's text, and the number of its first folder case-folded when it is a plain one
// ("objects" of "objects/a.obj"; not "..", ".", a drive or a name written with "\\"): a few
// folders serve many names, and each pack's root is asked once for each.
struct NameText
{
    QString name;
    qint32 folder = -1;
    // Once the name is found missing: its library family, case-folded, "" when it names no
    // library's folder (see missingFamily).
    std::optional<QString> family;
};
class FirstFolders
{
public:
    NameText textOf(QByteArrayView bytes)
    {
        NameText text{nameText(bytes), -1, std::nullopt};
        const qsizetype slash = text.name.indexOf(u'/');
        if (slash > 0 && !text.name.contains(u'\\')) {
            const QStringView first = QStringView(text.name).first(slash);
            if (first != u"." && first != u".." && !first.contains(u':')) {
                const QString folded = first.toString().toCaseFolded();
                auto at = m_numbers.constFind(folded);
                if (at == m_numbers.constEnd()) {
                    at = m_numbers.insert(folded, qint32(m_names.size()));
                    m_names << folded;
                }
                text.folder = *at;
            }
        }
        return text;
    }
    const QString& name(qint32 folder) const { return m_names.at(folder); }
    qsizetype size() const { return m_names.size(); }

private:
    QHash<QString, qint32> m_numbers;
    QStringList m_names;
};

// The pack's own files, looked up component by component in listings read once each, so that
// a name in the exact letter case is told from one in another case on every system. A name that
// could lead outside the pack (absolute, with a drive, or climbing with "..") is never looked for.
class PackFiles
{
public:
    // `rootNames`: what the scan found in the pack's folder.
    PackFiles(QString root, const QStringList& rootNames) : m_root(std::move(root))
    {
        for (const QString& name : rootNames)
            m_rootFolded.insert(name.toCaseFolded());
    }

    enum class Found { Exact, OtherCase, No };
    // `onDisk`, for OtherCase: the name as the pack's files write it.
    Found find(const QString& name, QString* onDisk = nullptr)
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
                return Found::No;
            }
            any = true;
        }
        if (!any || !QFileInfo(at).isFile())
            return Found::No;
        if (!exact && onDisk)
            *onDisk = at.mid(m_root.size() + 1);
        return exact ? Found::Exact : Found::OtherCase;
    }

    // Whether the name's first folder, in any letter case, is in the pack's root (asked once for
    // each folder): most missing names stop there.
    bool mayHold(const NameText& text, const FirstFolders& folders)
    {
        if (text.folder < 0)
            return true;
        if (size_t(text.folder) >= m_inRoot.size())
            m_inRoot.resize(size_t(folders.size()), Unknown);
        qint8& has = m_inRoot[size_t(text.folder)];
        if (has == Unknown)
            has = m_rootFolded.contains(folders.name(text.folder)) ? Present : Absent;
        return has == Present;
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
    QSet<QString> m_rootFolded;
    enum : qint8 { Unknown = -1, Absent, Present };
    std::vector<qint8> m_inRoot; // by first folder
    QHash<QString, Listing> m_listings;
};

const QString BuiltInWater = u"terrain_Water"_s;

// Who exports a path, by kind of export: the first entry in the file's order, DefaultScenery for
// X-Plane's own, NoEntry for none. One look-up per name answers every rule.
constexpr qint32 NoEntry = -2;
constexpr qint32 DefaultScenery = -1;
struct Exporters
{
    qint32 enabled = NoEntry; // any export but EXPORT_BACKUP of an enabled entry or default
    qint32 backup = NoEntry;  // EXPORT_BACKUP of an enabled entry or default
    qint32 disabled = NoEntry;
    bool enabledLibrary = false; // exported by an enabled entry: counts for the unused rule
};

// What an entry's library.txt exports, when X-Plane reads it as a library.
const LibraryExports* libraryOf(const InstalledPack& pack)
{
    const std::optional<LibraryExports>& library = pack.facts.libraryExports;
    return !pack.isNew && library && library->header ? &*library : nullptr;
}

} // namespace

QString scopeKey(Scope scope)
{
    return scope == Scope::Pack ? u"pack"_s : u"library"_s;
}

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

bool blocks(RefStatus status)
{
    return status == RefStatus::Missing || status == RefStatus::Disabled
           || status == RefStatus::Case;
}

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

QString FindingGroup::action() const
{
    switch (remedy) {
    case Remedy::Enable:
        return FillPlaceholders(Localisation::Scan_FaireActiver(), {library});
    case Remedy::InstallLibrary:
        if (status == RefStatus::Placeholder)
            return FillPlaceholders(Localisation::Scan_FaireInstallerRemplacant(), {library});
        return FillPlaceholders(orPackFile ? Localisation::Scan_FaireInstallerOuPack()
                                           : Localisation::Scan_FaireInstaller(),
                                {library});
    case Remedy::UpdateLibrary:
        return FillPlaceholders(Localisation::Scan_FaireMettreAJour(), {library});
    case Remedy::Reinstall:
        return Localisation::Scan_FaireReinstaller();
    case Remedy::FixCase:
        return FillPlaceholders(Localisation::Scan_FaireCasse(), {paths.value(0), onDisk});
    case Remedy::Unverifiable:
        return Localisation::Scan_FaireNonVerifiable();
    }
    return {};
}

QString LibraryCheck::pathOf(const Finding& finding) const
{
    return names && finding.name < quint32(names->size()) ? nameText(names->name(finding.name))
                                                          : QString();
}

namespace {

// The name a library family is shown by: its usual name, else as the path writes it.
QString libraryShown(const QString& family)
{
    const QString known = knownLibraryName(family);
    return known.isEmpty() ? family : known;
}

} // namespace

FindingGroup groupOf(const LibraryCheck& check, const PackCheck& pack, const Finding& finding,
                     const QString& path)
{
    FindingGroup group;
    group.paths = {path};
    group.status = finding.status;
    const QString family = libraryFamily(path);
    switch (finding.status) {
    case RefStatus::Disabled:
        group.remedy = Remedy::Enable;
        group.library = check.packNames.value(finding.by);
        group.entry = check.byOf(finding);
        break;
    case RefStatus::Placeholder:
        group.remedy = Remedy::InstallLibrary;
        group.library = libraryShown(family);
        group.entry = check.byOf(finding);
        break;
    case RefStatus::Case:
        group.remedy = Remedy::FixCase;
        group.onDisk = pack.onDiskOf(finding);
        break;
    case RefStatus::Unverified:
        group.remedy = Remedy::Unverifiable;
        group.library = family;
        break;
    case RefStatus::Missing:
        if (finding.scope == Scope::Pack) {
            group.remedy = Remedy::Reinstall;
            break;
        }
        if (const QList<qint32> exporters = check.familyExporters.value(family.toCaseFolded());
            !exporters.isEmpty()) {
            group.remedy = Remedy::UpdateLibrary;
            QStringList names;
            for (const qint32 entry : exporters)
                names << (entry == DefaultSceneryEntry ? Localisation::Scan_SceneryParDefaut()
                                                       : check.packNames.value(entry));
            group.library = names.join(u", "_s);
            break;
        }
        const QString known = knownLibraryName(family);
        group.remedy = Remedy::InstallLibrary;
        group.library = known.isEmpty() ? family : known;
        // A folder no library exports under may also be one the pack shipped without; X-Plane's
        // own "lib/" paths never are.
        group.orPackFile = known.isEmpty() && !family.startsWith(u"lib/"_s, Qt::CaseInsensitive);
        break;
    }
    return group;
}

QList<FindingGroup> groupedFindings(const LibraryCheck& check, const PackCheck& pack)
{
    using Key = std::tuple<int, QString, int, QString, QString>;
    QMap<Key, FindingGroup> groups;
    for (const Finding& finding : pack.findings) {
        const QString path = check.pathOf(finding);
        FindingGroup group = groupOf(check, pack, finding, path);
        // A name in the wrong case is its own thing to mend.
        const QString own = group.remedy == Remedy::FixCase ? path : QString();
        FindingGroup& into =
            groups[Key{int(group.remedy), group.library, int(group.status), group.entry, own}];
        if (into.paths.isEmpty())
            into = std::move(group);
        else
            into.paths << path;
    }
    return groups.values();
}

QString checkSummary(const LibraryCheck& check, qsizetype packs)
{
    qsizetype counts[int(RefStatus::Unverified) + 1] = {};
    qsizetype failing = 0;
    for (const PackCheck& pack : check.packs) {
        bool fails = false;
        for (const Finding& finding : pack.findings) {
            ++counts[int(finding.status)];
            fails |= blocks(finding.status);
        }
        failing += fails ? 1 : 0;
    }
    QString summary =
        failing == 0 ? FillPlaceholders(Localisation::Scan_ResumeRien(), {QString::number(packs)})
                     : FillPlaceholders(Localisation::Scan_ResumeEchecs(),
                                        {QString::number(failing), QString::number(packs),
                                         QString::number(counts[int(RefStatus::Missing)]),
                                         QString::number(counts[int(RefStatus::Disabled)]),
                                         QString::number(counts[int(RefStatus::Case)])});
    if (counts[int(RefStatus::Placeholder)] + counts[int(RefStatus::Unverified)] > 0)
        summary += u' '
                   + FillPlaceholders(Localisation::Scan_ResumeAutres(),
                                      {QString::number(counts[int(RefStatus::Placeholder)]),
                                       QString::number(counts[int(RefStatus::Unverified)])});
    if (!check.unusedLibraries.isEmpty())
        summary += u' '
                   + FillPlaceholders(Localisation::Txt_VerifInutilisees(),
                                      {QString::number(check.unusedLibraries.size())});
    return summary;
}

QList<NeededLibrary> neededLibraries(const LibraryCheck& check)
{
    QList<NeededLibrary> needed;
    QHash<qint32, qsizetype> at; // entry: its place in `needed`
    for (const PackCheck& pack : check.packs) {
        QSet<qint32> inPack;
        for (const Finding& finding : pack.findings) {
            if (finding.status != RefStatus::Disabled || inPack.contains(finding.by))
                continue;
            inPack.insert(finding.by);
            const auto found = at.constFind(finding.by);
            if (found == at.constEnd()) {
                at.insert(finding.by, needed.size());
                needed.append({finding.by, 1});
            } else {
                ++needed[*found].packs;
            }
        }
    }
    return needed;
}

namespace {

// Who exports what, by name number: enabled entries in the file's order, then X-Plane's default
// scenery. A path no DSF names has no number and needs none. `ofEnabled` false: what a kept
// residue leaves to resolve needs no export of an enabled entry but its stand-ins (the residue
// holds no name the others export), so those are not looked up.
std::vector<Exporters> exportersOf(const Install& install, const NameTable& names,
                                   bool ofEnabled = true)
{
    std::vector<Exporters> known(size_t(names.size()));
    const auto exportFrom = [&](const QByteArrayList& paths, qint32 Exporters::*kind, qint32 entry,
                                bool enabledLibrary) {
        for (const QByteArray& path : paths) {
            const std::optional<quint32> id = names.find(path);
            if (!id)
                continue;
            Exporters& exporters = known[*id];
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
        if (ofEnabled || !enabled)
            exportFrom(library->paths, enabled ? &Exporters::enabled : &Exporters::disabled,
                       qint32(i), enabled);
        exportFrom(library->backups, enabled ? &Exporters::backup : &Exporters::disabled, qint32(i),
                   enabled);
    }
    for (const Install::DefaultLibrary& library : install.defaultLibraries) {
        if (!library.exports.header)
            continue;
        if (ofEnabled)
            exportFrom(library.exports.paths, &Exporters::enabled, DefaultScenery, false);
        exportFrom(library.exports.backups, &Exporters::backup, DefaultScenery, false);
    }
    return known;
}

// Whether an entry lies in X-Plane's own Resources folder (`resources`, ending in "/"): a plugin
// or the simulator manages it, never the pilot.
bool underResources(const InstalledPack& pack, const QString& resources)
{
    const QString path = QDir::fromNativeSeparators(pack.path);
    return path.startsWith(u"Resources/"_s, Qt::CaseInsensitive)
           || QDir::fromNativeSeparators(pack.folder).startsWith(resources, Qt::CaseInsensitive)
           || (isAbsolutePathText(pack.path)
               && path.contains(u"/resources/plugins/"_s, Qt::CaseInsensitive));
}

// Whether a pack's DSFs are checked: those of enabled entries X-Plane loads.
bool checked(const InstalledPack& pack)
{
    return pack.enabled && !pack.folder.isEmpty() && !pack.isNew;
}

const NameTable& namesOf(const Install& install)
{
    static const NameTable none;
    return install.names ? *install.names : none;
}

NameResidue residueOf(const Install& install, const std::vector<Exporters>& known)
{
    const NameTable& names = namesOf(install);
    NameResidue residue;
    std::vector<char> referenced(size_t(names.size()), 0);
    std::vector<quint32> seenIn(size_t(names.size()), 0);
    for (qsizetype i = 0; i < install.packs.size(); ++i) {
        const InstalledPack& pack = install.packs.at(i);
        if (!checked(pack)) {
            residue.ends << residue.uses.size();
            continue;
        }
        const auto mark = quint32(i + 1);
        for (qsizetype d = 0; d < pack.facts.dsfs.size(); ++d) {
            const PackFacts::Dsf& dsf = pack.facts.dsfs.at(d);
            if (!dsf.tile || dsf.names.status != DsfHeader::Status::Read)
                continue;
            for (int k = 0; k < RefKinds; ++k) {
                for (const quint32 id : dsf.names.of(RefKind(k))) {
                    const Exporters& exporters = known[id];
                    if (exporters.enabledLibrary && !referenced[id]) {
                        referenced[id] = 1;
                        residue.referenced << id;
                    }
                    if (exporters.enabled != NoEntry || seenIn[id] == mark)
                        continue;
                    seenIn[id] = mark; // met again in another DSF of the pack: said once
                    residue.uses.append({id, RefKind(k), qint32(d)});
                }
            }
        }
        residue.ends << residue.uses.size();
    }
    return residue;
}

// A missing name's library family, case-folded; "" when it names no library's folder: no folder
// at all, or one climbing out of the pack, or an absolute path. Such a name is the pack's own.
QString missingFamily(const QString& name)
{
    const QString path = QString(name).replace(u'\\', u'/');
    if (!path.contains(u'/') || path.startsWith(u'/') || path.startsWith(u"./"_s)
        || path.startsWith(u"../"_s) || (path.size() > 1 && path.at(1) == u':'))
        return {};
    return libraryFamily(name).toCaseFolded();
}

// The library family of an exported path, case-folded; the previous one is kept by its start, since
// a library.txt lists its exports folder by folder.
struct FamilyOfExport
{
    QByteArray head;
    QString family;
    const QString& of(QByteArrayView path)
    {
        const auto separator = [](char c) { return c == '/' || c == '\\'; };
        qsizetype end = 0;
        while (end < path.size() && !separator(path.at(end)))
            ++end;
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

// Who exports anything under each family of `families` (case-folded): the entries in the file's
// order, DefaultSceneryEntry for X-Plane's own.
QHash<QString, QList<qint32>> exportersUnder(const Install& install, const QSet<QString>& families)
{
    QHash<QString, QList<qint32>> exportersOf;
    if (families.isEmpty())
        return exportersOf;
    FamilyOfExport familyOf;
    const auto exportFrom = [&](const LibraryExports& library, qint32 entry) {
        for (const QByteArrayList* paths : {&library.paths, &library.backups}) {
            for (const QByteArray& path : *paths) {
                const QString& family = familyOf.of(path);
                if (!families.contains(family))
                    continue;
                QList<qint32>& exporters = exportersOf[family];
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

} // namespace

bool hasDisabledLibrary(const Install& install)
{
    return std::any_of(install.packs.begin(), install.packs.end(),
                       [](const InstalledPack& pack) { return !pack.enabled && libraryOf(pack); });
}

NameResidue nameResidue(const Install& install)
{
    return residueOf(install, exportersOf(install, namesOf(install)));
}

std::optional<LibraryCheck>
checkLibraries(const Install& install, const std::function<bool(qsizetype, qsizetype)>& progress,
               Findings findings)
{
    LibraryCheck check;
    const QList<InstalledPack>& packs = install.packs;
    const qsizetype total = packs.size();
    const NameTable& names = namesOf(install);
    const auto note = [&](const InstalledPack& pack, const QString& file, const QString& what) {
        check.warnings << FillPlaceholders(
            Localisation::Scan_NotePack(),
            {pack.name, FillPlaceholders(Localisation::Scan_NoteFichier(), {file, what})});
    };
    const QString defaultFolder = QDir(install.xplaneRoot).filePath(u"Resources/default scenery"_s);
    check.defaultScenery = install.defaultScenery;
    for (const InstalledPack& pack : packs) {
        if (!pack.isNew && pack.facts.libraryExports) {
            for (const QString& what : pack.facts.libraryExports->notes)
                note(pack, u"library.txt"_s, what);
        }
    }
    const std::vector<Exporters> known = exportersOf(install, names, !install.residue);
    // Only the names no enabled library exports are left to resolve, once per pack.
    const NameResidue residue = install.residue ? *install.residue : residueOf(install, known);
    check.names = install.names;
    for (const InstalledPack& pack : packs) {
        check.lines << pack.line;
        check.packNames << pack.name;
    }
    QSet<QString> missingFamilies; // case-folded
    bool unverified = false;
    // Each name's text is made once, however many packs use it: by number, where it is in
    // `texts` (most names never need one).
    std::vector<qint32> textAt(size_t(names.size()), -1);
    std::vector<NameText> texts;
    FirstFolders folders;
    for (qsizetype i = 0; i < total; ++i) {
        const InstalledPack& pack = packs.at(i);
        if (progress && progress(i, total))
            return std::nullopt;
        if (!checked(pack))
            continue;
        for (const PackFacts::Dsf& dsf : pack.facts.dsfs) {
            // X-Plane loads a DSF only under its tile's name.
            if (!dsf.tile)
                note(pack, dsf.path, Localisation::Scan_DsfPasTuile());
            else if (dsf.names.status != DsfHeader::Status::Read)
                check.warnings << FillPlaceholders(Localisation::Scan_DsfInutilisable(),
                                                   {pack.name, dsf.path, dsf.names.reason});
        }
        const std::span<const NameResidue::Use> uses = residue.of(i);
        if (uses.empty())
            continue; // every name is exported by an enabled library
        PackFiles files(pack.folder, pack.facts.rootNames);
        PackCheck result;
        result.line = pack.line;
        result.name = pack.name;
        for (const PackFacts::Dsf& dsf : pack.facts.dsfs)
            result.dsfs << dsf.path;
        result.findings.reserve(qsizetype(uses.size()));
        for (const NameResidue::Use& use : uses) {
            if (use.id >= quint32(names.size()) || use.dsf >= pack.facts.dsfs.size())
                continue;
            const Exporters& exporters = known[use.id];
            if (findings == Findings::Disabled && exporters.disabled == NoEntry)
                continue;
            qint32& at = textAt[use.id];
            if (at < 0) {
                at = qint32(texts.size());
                texts.push_back(folders.textOf(names.name(use.id)));
            }
            NameText& text = texts[size_t(at)];
            const QString& name = text.name;
            if (name == BuiltInWater)
                continue;
            const bool mayHold = files.mayHold(text, folders);
            QString onDisk;
            const PackFiles::Found found =
                mayHold ? files.find(name, &onDisk) : PackFiles::Found::No;
            if (found == PackFiles::Found::Exact)
                continue;
            Finding finding{.name = use.id, .dsf = use.dsf, .kind = use.kind};
            if (exporters.disabled != NoEntry) {
                finding.status = RefStatus::Disabled;
                finding.by = exporters.disabled;
            } else if (exporters.backup != NoEntry) {
                finding.status = RefStatus::Placeholder;
                finding.by = exporters.backup;
            } else if (found == PackFiles::Found::OtherCase) {
                finding.status = RefStatus::Case;
                finding.scope = Scope::Pack;
                result.onDisk.insert(use.id, onDisk);
            } else if (name.startsWith(u"lib/"_s) && !check.defaultScenery) {
                finding.status = RefStatus::Unverified;
                unverified = true;
            } else {
                // The pack's own file when it names no folder, or when the pack has that folder
                // and no library exports under it (which is settled once every finding is in).
                if (!text.family) {
                    text.family = missingFamily(name);
                    if (!text.family->isEmpty())
                        missingFamilies.insert(*text.family);
                }
                const bool packHasFolder = text.folder >= 0 && mayHold;
                finding.scope =
                    text.family->isEmpty() || packHasFolder ? Scope::Pack : Scope::Library;
            }
            result.findings << finding;
        }
        if (!result.findings.isEmpty())
            check.packs << std::move(result);
    }
    if (progress && progress(total, total))
        return std::nullopt;
    // A missing name under a folder the pack has is the pack's own only if no library exports
    // under that folder.
    check.familyExporters = exportersUnder(install, missingFamilies);
    for (PackCheck& pack : check.packs) {
        for (Finding& finding : pack.findings) {
            if (finding.status != RefStatus::Missing || finding.scope != Scope::Pack)
                continue;
            const QString& family = *texts[size_t(textAt[finding.name])].family;
            if (!family.isEmpty() && check.familyExporters.contains(family))
                finding.scope = Scope::Library;
        }
    }
    if (unverified)
        check.warnings << FillPlaceholders(Localisation::Scan_LibNonVerifiees(),
                                           {QDir::toNativeSeparators(defaultFolder)});
    // Libraries that nothing enabled uses.
    std::vector<char> referenced(size_t(names.size()), 0);
    for (const quint32 id : residue.referenced) {
        if (id < referenced.size())
            referenced[id] = 1;
    }
    const QString resources = QDir(install.xplaneRoot).filePath(u"Resources"_s) + u'/';
    for (const InstalledPack& pack : packs) {
        const LibraryExports* library = libraryOf(pack);
        if (!pack.enabled || !library || (library->paths.isEmpty() && library->backups.isEmpty())
            || underResources(pack, resources))
            continue;
        const auto used = [&](const QByteArrayList& paths) {
            return std::any_of(paths.begin(), paths.end(), [&](const QByteArray& p) {
                const std::optional<quint32> id = names.find(p);
                return id && referenced[*id];
            });
        };
        if (!used(library->paths) && !used(library->backups))
            check.unusedLibraries << pack.line;
    }
    return check;
}

} // namespace kv::scan
