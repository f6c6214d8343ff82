#include "libcheck.h"

#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "scan/libcheck/exporters.h"
#include "scan/libcheck/findings.h"
#include "scan/libcheck/packfiles.h"
#include "scan/libcheck/residue.h"
#include "scan/libcheck/resolution.h"

#include <QDir>
#include <QSet>

#include <optional>

using namespace Qt::StringLiterals;

namespace kv::scan {

QString scopeKey(Scope scope)
{
    return scope == Scope::Pack ? u"pack"_s : u"library"_s;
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

QString LibraryCheck::pathOf(const Finding& finding) const
{
    return names && finding.name < quint32(names->size()) ? nameText(names->name(finding.name))
                                                          : QString();
}

namespace {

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

// The check's work on one install: each name's text made once, however many packs use it (by
// number, where it is in `texts`; most names never need one).
class Checker
{
public:
    Checker(const Install& install, Findings findings)
        : m_install(install), m_names(namesOf(install)), m_findings(findings),
          m_textAt(size_t(m_names.size()), -1)
    {
        // Only the names no enabled library exports are left to resolve, once per pack; with a
        // kept residue, only the exports it still needs are looked up.
        std::optional<NameResidue> kept =
            install.slot ? residueOfSlot(*install.slot, install) : std::nullopt;
        m_known = exportersOf(install, m_names, !kept);
        m_residue = kept ? std::move(*kept) : residueFrom(install, m_known);
    }

    const NameResidue& residue() const { return m_residue; }
    const QSet<QString>& missingFamilies() const { return m_missingFamilies; }
    bool unverified() const { return m_unverified; }
    // The family a missing name was found to be in.
    const QString& familyOf(quint32 name) const { return *m_texts[size_t(m_textAt[name])].family; }

    // The findings of the entry `entry`, from the names its residue leaves.
    PackCheck check(qsizetype entry)
    {
        const InstalledPack& pack = m_install.packs.at(entry);
        PackCheck result;
        const std::span<const NameResidue::Use> uses = m_residue.of(entry);
        if (uses.empty())
            return result; // every name is exported by an enabled library
        PackFiles files(pack.folder, pack.facts.rootItems);
        result.line = pack.line;
        result.name = pack.name;
        for (const PackFacts::Dsf& dsf : pack.facts.dsfs)
            result.dsfs << dsf.path;
        result.findings.reserve(qsizetype(uses.size()));
        for (const NameResidue::Use& use : uses) {
            if (use.id >= quint32(m_names.size()) || use.dsf >= pack.facts.dsfs.size())
                continue;
            const Exporters& exporters = m_known[use.id];
            if (m_findings == Findings::Disabled && exporters.disabled == NoEntry)
                continue;
            NameText& text = textOf(use.id);
            const Resolution resolution =
                resolve(text, exporters, files, m_folders, m_install.defaultScenery);
            if (!resolution.status)
                continue;
            Finding finding{.name = use.id,
                            .dsf = use.dsf,
                            .by = resolution.by,
                            .status = *resolution.status,
                            .kind = use.kind,
                            .scope = resolution.scope};
            if (finding.status == RefStatus::Case)
                result.onDisk.insert(use.id, resolution.onDisk);
            else if (finding.status == RefStatus::Unverified)
                m_unverified = true;
            else if (finding.status == RefStatus::Missing && !text.family->isEmpty())
                m_missingFamilies.insert(*text.family);
            result.findings << finding;
        }
        return result;
    }

private:
    NameText& textOf(quint32 id)
    {
        qint32& at = m_textAt[id];
        if (at < 0) {
            at = qint32(m_texts.size());
            m_texts.push_back(m_folders.textOf(m_names.name(id)));
        }
        return m_texts[size_t(at)];
    }

    const Install& m_install;
    const NameTable& m_names;
    Findings m_findings;
    std::vector<Exporters> m_known;
    NameResidue m_residue;
    std::vector<qint32> m_textAt;
    std::vector<NameText> m_texts;
    FirstFolders m_folders;
    QSet<QString> m_missingFamilies; // case-folded
    bool m_unverified = false;
};

// The notes of the entries' library.txt files, and of the DSFs X-Plane cannot use.
QStringList warningsOf(const Install& install)
{
    QStringList warnings;
    const auto note = [&](const InstalledPack& pack, const QString& file, const QString& what) {
        warnings << FillPlaceholders(
            Localisation::Scan_NotePack(),
            {pack.name, FillPlaceholders(Localisation::Scan_NoteFichier(), {file, what})});
    };
    for (const InstalledPack& pack : install.packs) {
        if (!pack.isNew && pack.facts.libraryExports) {
            for (const QString& what : pack.facts.libraryExports->notes)
                note(pack, u"library.txt"_s, what);
        }
    }
    for (const InstalledPack& pack : install.packs) {
        if (!checked(pack))
            continue;
        for (const PackFacts::Dsf& dsf : pack.facts.dsfs) {
            // X-Plane loads a DSF only under its tile's name.
            if (!dsf.tile)
                note(pack, dsf.path, Localisation::Scan_DsfPasTuile());
            else if (dsf.names.status != DsfHeader::Status::Read)
                warnings << FillPlaceholders(Localisation::Scan_DsfInutilisable(),
                                             {pack.name, dsf.path, dsf.names.reason});
        }
    }
    return warnings;
}

// A missing name under a folder the pack has is the pack's own only if no library exports under
// that folder.
void settleMissingScopes(LibraryCheck& check, const Checker& checker)
{
    for (PackCheck& pack : check.packs) {
        for (Finding& finding : pack.findings) {
            if (finding.status != RefStatus::Missing || finding.scope != Scope::Pack)
                continue;
            const QString& family = checker.familyOf(finding.name);
            if (!family.isEmpty() && check.familyExporters.contains(family))
                finding.scope = Scope::Library;
        }
    }
}

// The enabled libraries that nothing enabled uses.
QStringList unusedLibraries(const Install& install, const NameResidue& residue)
{
    const NameTable& names = namesOf(install);
    std::vector<char> referenced(size_t(names.size()), 0);
    for (const quint32 id : residue.referenced) {
        if (id < referenced.size())
            referenced[id] = 1;
    }
    const auto used = [&](const QByteArrayList& paths) {
        return std::any_of(paths.begin(), paths.end(), [&](const QByteArray& p) {
            const std::optional<quint32> id = names.find(p);
            return id && referenced[*id];
        });
    };
    QStringList unused;
    const QString resources = QDir(install.xplaneRoot).filePath(u"Resources"_s) + u'/';
    for (const InstalledPack& pack : install.packs) {
        const LibraryExports* library = libraryOf(pack);
        if (!pack.enabled || !library || (library->paths.isEmpty() && library->backups.isEmpty())
            || underResources(pack, resources))
            continue;
        if (!used(library->paths) && !used(library->backups))
            unused << pack.line;
    }
    return unused;
}

} // namespace

std::optional<LibraryCheck>
checkLibraries(const Install& install, const std::function<bool(qsizetype, qsizetype)>& progress,
               Findings findings)
{
    LibraryCheck check;
    const qsizetype total = install.packs.size();
    check.defaultScenery = install.defaultScenery;
    check.warnings = warningsOf(install);
    check.names = install.names;
    for (const InstalledPack& pack : install.packs) {
        check.lines << pack.line;
        check.packNames << pack.name;
    }
    Checker checker(install, findings);
    for (qsizetype i = 0; i < total; ++i) {
        if (progress && progress(i, total))
            return std::nullopt;
        if (!checked(install.packs.at(i)))
            continue;
        PackCheck result = checker.check(i);
        if (!result.findings.isEmpty())
            check.packs << std::move(result);
    }
    if (progress && progress(total, total))
        return std::nullopt;
    check.familyExporters = exportersUnder(install, checker.missingFamilies());
    settleMissingScopes(check, checker);
    if (checker.unverified())
        check.warnings << FillPlaceholders(
            Localisation::Scan_LibNonVerifiees(),
            {QDir::toNativeSeparators(
                QDir(install.xplaneRoot).filePath(u"Resources/default scenery"_s))});
    check.unusedLibraries = unusedLibraries(install, checker.residue());
    return check;
}

QStringList neededLibraryWarnings(const Install& install)
{
    QStringList warnings;
    if (!hasDisabledLibrary(install))
        return warnings;
    if (const std::optional<LibraryCheck> check = checkLibraries(install, {}, Findings::Disabled)) {
        for (const NeededLibrary& library : neededLibraries(*check))
            warnings << FillPlaceholders(
                Localisation::Scan_WarnLibDesactivee(),
                {install.packs.at(library.entry).name, QString::number(library.packs)});
    }
    return warnings;
}

} // namespace kv::scan
