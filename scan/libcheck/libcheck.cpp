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

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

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
    // Asked once per line of a report: the names are split once.
    static const QStringList names = Localisation::Scan_StatutsReferences().split(u'\n');
    return names.value(int(status));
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

// What every thread of a check shares, read only: who exports each name, and the names each
// entry leaves to resolve.
struct Shared
{
    Shared(const Install& install, Findings findings)
        : install(install), names(namesOf(install)), findings(findings)
    {
        // Only the names no enabled library exports are left to resolve, once per pack; with a
        // kept residue, only the exports it still needs are looked up.
        std::optional<NameResidue> kept =
            install.slot ? residueOfSlot(*install.slot, install) : std::nullopt;
        known = exportersOf(install, names, !kept);
        residue = kept ? std::move(*kept) : residueFrom(install, known);
    }

    const Install& install;
    const NameTable& names;
    Findings findings;
    std::vector<Exporters> known;
    NameResidue residue;
};

// One thread's work on the packs it takes: each name's text made once, however many packs use it
// (by number, where it is in `texts`; most names never need one).
class PackResolver
{
public:
    explicit PackResolver(const Shared& shared)
        : m_shared(shared), m_textAt(size_t(shared.names.size()), -1)
    {
    }

    const QSet<QString>& missingFamilies() const { return m_missingFamilies; }
    bool unverified() const { return m_unverified; }

    // The findings of the entry `entry`, from the names its residue leaves.
    PackCheck check(qsizetype entry)
    {
        const InstalledPack& pack = m_shared.install.packs.at(entry);
        PackCheck result;
        const std::span<const NameResidue::Use> uses = m_shared.residue.of(entry);
        if (uses.empty())
            return result; // every name is exported by an enabled library
        PackFiles files(pack.folder, pack.facts.rootItems, pack.facts.listing.get());
        result.line = pack.line;
        result.name = pack.name;
        for (const PackFacts::Dsf& dsf : pack.facts.dsfs)
            result.dsfs << dsf.path;
        result.findings.reserve(qsizetype(uses.size()));
        for (const NameResidue::Use& use : uses) {
            if (use.id >= quint32(m_shared.names.size()) || use.dsf >= pack.facts.dsfs.size())
                continue;
            const Exporters& exporters = m_shared.known[use.id];
            if (m_shared.findings == Findings::Disabled && exporters.disabled == NoEntry)
                continue;
            NameText& text = textOf(use.id);
            const Resolution resolution =
                resolve(text, exporters, files, m_folders, m_shared.install.defaultScenery);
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
            m_texts.push_back(m_folders.textOf(m_shared.names.name(id)));
        }
        return m_texts[size_t(at)];
    }

    const Shared& m_shared;
    std::vector<qint32> m_textAt;
    std::vector<NameText> m_texts;
    FirstFolders m_folders;
    QSet<QString> m_missingFamilies; // case-folded
    bool m_unverified = false;
};

// Resolves the checked entries on this thread and a few helpers, one pack at a time, so that the
// listings of the packs' folders and the look-ups use every core; `progress` is told from this
// thread alone, and once told to stop, never asked again. The packs with findings in the file's
// order, or nullopt when stopped.
std::optional<QList<PackCheck>>
resolvePacks(const Shared& shared, const std::function<bool(qsizetype, qsizetype)>& progress,
             QSet<QString>& missingFamilies, bool& unverified)
{
    const QList<InstalledPack>& packs = shared.install.packs;
    const qsizetype total = packs.size();
    std::vector<PackCheck> results(static_cast<size_t>(total));
    std::atomic<qsizetype> next = 0;
    std::atomic<qsizetype> done = 0;
    std::atomic<bool> stop = false;
    const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, 4);
    std::vector<PackResolver> resolvers(static_cast<size_t>(threads), PackResolver(shared));
    const auto work = [&](PackResolver& resolver, bool asks) {
        for (qsizetype i = next++; i < total && !stop; i = next++) {
            if (asks && progress && progress(done, total)) {
                stop = true;
                break;
            }
            if (checked(packs.at(i)))
                results[size_t(i)] = resolver.check(i);
            ++done;
        }
    };
    std::vector<std::thread> helpers;
    for (int h = 1; h < threads && h < total; ++h)
        helpers.emplace_back(work, std::ref(resolvers[size_t(h)]), false);
    work(resolvers.front(), true);
    for (std::thread& helper : helpers)
        helper.join();
    if (stop || (progress && progress(total, total)))
        return std::nullopt;
    for (const PackResolver& resolver : resolvers) {
        missingFamilies.unite(resolver.missingFamilies());
        unverified |= resolver.unverified();
    }
    QList<PackCheck> found;
    for (PackCheck& result : results) {
        if (!result.findings.isEmpty())
            found << std::move(result);
    }
    return found;
}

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
void settleMissingScopes(LibraryCheck& check)
{
    if (check.familyExporters.isEmpty())
        return;
    for (PackCheck& pack : check.packs) {
        for (Finding& finding : pack.findings) {
            if (finding.status != RefStatus::Missing || finding.scope != Scope::Pack)
                continue;
            const QString family = missingFamily(check.pathOf(finding));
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
    const auto used = [&](const PathSet& paths) {
        return std::any_of(paths.begin(), paths.end(), [&](QByteArrayView p) {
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
    check.defaultScenery = install.defaultScenery;
    check.warnings = warningsOf(install);
    check.names = install.names;
    for (const InstalledPack& pack : install.packs) {
        check.lines << pack.line;
        check.packNames << pack.name;
    }
    const Shared shared(install, findings);
    QSet<QString> missingFamilies; // case-folded
    bool unverified = false;
    std::optional<QList<PackCheck>> packs =
        resolvePacks(shared, progress, missingFamilies, unverified);
    if (!packs)
        return std::nullopt;
    check.packs = std::move(*packs);
    check.familyExporters = exportersUnder(install, missingFamilies);
    settleMissingScopes(check);
    if (unverified)
        check.warnings << FillPlaceholders(
            Localisation::Scan_LibNonVerifiees(),
            {QDir::toNativeSeparators(
                QDir(install.xplaneRoot).filePath(u"Resources/default scenery"_s))});
    check.unusedLibraries = unusedLibraries(install, shared.residue);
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
