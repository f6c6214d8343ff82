/*
 * Turns the numbered findings of a LibraryCheck into what the reports and warnings say. groupOf
 * settles the remedy of one finding, groupedFindings merges a pack's findings that share one, and
 * the resulting FindingGroup words itself through action() and examples(). checkSummary and
 * neededLibraries walk the packs of a check instead, for its totals and for the disabled entries
 * to enable. Nothing is kept between calls: names, lines and exporters are read from the check,
 * whose familyExporters must be filled before a missing name can get its remedy.
 */
#include "findings.h"

#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "scan/libcheck/exporters.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <tuple>

using namespace Qt::StringLiterals;

namespace kv::scan {

QString FindingGroup::examples(qsizetype shown) const
{
    QStringList some = paths.first(std::min(shown, paths.size()));
    // Tested against `count`, since `paths` may have been cut at maxPaths: 7 findings with 3 paths
    // kept and `shown` 3 still end in "…".
    if (count > shown)
        some << u"\u2026"_s;
    return some.join(u", "_s);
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
    group.count = 1;
    group.paths = {path};
    group.status = finding.status;
    // An entry to enable needs no family: most findings are of that kind.
    const QString family =
        finding.status == RefStatus::Disabled || finding.status == RefStatus::Case
            ? QString()
            : libraryFamily(path);
    switch (finding.status) {
    case RefStatus::Disabled:
        group.remedy = Remedy::Enable;
        // The sentence shows the folder's name, while `entry` keeps the whole line, which tells
        // apart two entries whose folders have the same name.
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
        // checkLibraries has already moved to Scope::Library the names whose family some library
        // exports under, so what is still Pack here can only come from the pack itself.
        if (finding.scope == Scope::Pack) {
            group.remedy = Remedy::Reinstall;
            break;
        }
        // The keys are case-folded but `family` is as the path writes it; without the folding, a
        // path in mixed case would miss its exporters and be reported as a library to install.
        if (const QList<qint32> exporters = check.familyExporters.value(family.toCaseFolded());
            !exporters.isEmpty()) {
            group.remedy = Remedy::UpdateLibrary;
            QStringList names;
            // DefaultSceneryEntry is no index into packNames, which would give an empty name for
            // it, so X-Plane's own scenery gets its text here.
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

QList<FindingGroup> groupedFindings(const LibraryCheck& check, const PackCheck& pack,
                                    qsizetype maxPaths)
{
    using Key = std::tuple<int, QString, int, QString, QString>;
    // The key's order is the order of the result: remedy, library, status, entry, then path for
    // FixCase. `enabling` points at values of this map, which stay in place while other groups are
    // inserted; a container that moves its elements would break it.
    QMap<Key, FindingGroup> groups;
    // Most findings are mended by enabling one of a few entries: once its group is made, it is
    // found by the entry alone, and no text is made for the findings it only counts.
    QHash<qint32, FindingGroup*> enabling;
    const auto add = [&](FindingGroup& into, const Finding& finding) {
        ++into.count;
        // The path's text is made only while there is room for it; past maxPaths a finding costs
        // no more than the increment.
        if (into.paths.size() < maxPaths)
            into.paths << check.pathOf(finding);
    };
    for (const Finding& finding : pack.findings) {
        if (finding.status == RefStatus::Disabled) {
            if (FindingGroup* into = enabling.value(finding.by)) {
                add(*into, finding);
                continue;
            }
        }
        const QString path = check.pathOf(finding);
        FindingGroup group = groupOf(check, pack, finding, path);
        // A name in the wrong case is its own thing to mend.
        const QString own = group.remedy == Remedy::FixCase ? path : QString();
        // A key seen for the first time gets a default group, whose count is 0. groupOf sets the
        // count to 1, so 0 can only mean a new group below.
        FindingGroup& into =
            groups[Key{int(group.remedy), group.library, int(group.status), group.entry, own}];
        if (into.count == 0) {
            // Moved only now, because the key above is built from the group's own texts.
            into = std::move(group);
            // groupOf puts in one path whatever the limit, so a limit of 0 has to take it out
            // again.
            if (maxPaths == 0)
                into.paths.clear();
        } else {
            add(into, finding);
        }
        if (finding.status == RefStatus::Disabled)
            enabling.insert(finding.by, &into);
    }
    return groups.values();
}

bool blocks(RefStatus status)
{
    return status == RefStatus::Missing || status == RefStatus::Disabled
           || status == RefStatus::Case;
}

QString checkSummary(const LibraryCheck& check, qsizetype packs)
{
    // Indexed by status and sized by the last one, Unverified: a status added after it would write
    // past the end unless this bound follows.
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
        // Renewed for each pack, so that an entry counts once per pack and not once per name. If
        // the first pack needs entries 4, 4 and 7 and the second needs 7, the result is {4, 1},
        // {7, 2}.
        QSet<qint32> inPack;
        for (const Finding& finding : pack.findings) {
            if (finding.status != RefStatus::Disabled || inPack.contains(finding.by))
                continue;
            inPack.insert(finding.by);
            const auto found = at.constFind(finding.by);
            if (found == at.constEnd()) {
                // The size before the append is the index the new element is about to take, so
                // these two lines must keep their order.
                at.insert(finding.by, needed.size());
                needed.append({finding.by, 1});
            } else {
                ++needed[*found].packs;
            }
        }
    }
    return needed;
}

} // namespace kv::scan
