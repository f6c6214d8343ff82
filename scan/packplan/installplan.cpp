/*
 * Works out what an installation would do to the scenery file and its packs, as text and facts in
 * memory. The installed packs are read, then each incoming pack is classed against the names on
 * disk, the lines of the file and the packs accepted before it. Accepted packs are merged into the
 * opened install, from which come the tiers, the place of each new line, the new text and the
 * library check. The steps are tied by indices: a planned pack has the index of its incoming pack,
 * and install packs below `entries` are the file's own lines, later ones the additions.
 */
#include "installplan.h"

#include "core/reorder/textedit.h"
#include "core/text/lineindex.h"
#include "core/text/localisation.h"
#include "core/text/scenerytext.h"
#include "core/text/textpieces.h"
#include "scan/install/installscan.h"
#include "scan/packinstall/memberpath.h"
#include "scan/packinstall/unpack.h"
#include "scan/proposal/proposal.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace kv {

namespace {

using namespace Qt::StringLiterals;

QSet<QByteArray> airportIds(const scan::PackFacts& facts)
{
    QSet<QByteArray> ids;
    for (const scan::Airport& airport : facts.airports)
        ids.insert(airport.id.toUpper());
    return ids;
}

// Folded, so that two packs share a file even where its path was written with another letter case.
QSet<QString> dsfPaths(const scan::PackFacts& facts)
{
    QSet<QString> paths;
    for (const scan::PackFacts::Dsf& dsf : facts.dsfs)
        paths.insert(dsf.path.toCaseFolded());
    return paths;
}

// What stands in "Custom Scenery" now, by case-folded name: a new folder never differs from an
// installed one by letter case alone, which Windows and macOS would not tell apart.
QHash<QString, QString> namesOnDisk(const QString& customScenery)
{
    QHash<QString, QString> names;
    // Plain files, hidden and system entries are taken in too, as each would stand in the way of a
    // new folder. Where two names differ by case alone, the one listed last is kept.
    const QStringList entries =
        QDir(customScenery)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : entries)
        names.insert(name.toCaseFolded(), name);
    return names;
}

// `above` is the install pack that the new one is put on top of. If it is of the same tier, the
// new pack heads that tier; if of another, the text names that tier too; if negative, no line of
// the file comes below.
QString placeText(const scan::Install& install, const QList<scan::Tier>& tiers, qsizetype pack,
                  qsizetype above)
{
    const scan::Tier tier = tiers.at(pack);
    if (above < 0)
        return tier == scan::Tier::Unknown ? Localisation::Inst_PlaceInconnu()
                                           : Localisation::Inst_PlaceFin();
    const QString& name = install.packs.at(above).name;
    if (tiers.at(above) == tier)
        return FillPlaceholders(Localisation::Inst_PlaceEnTete(), {name});
    return FillPlaceholders(Localisation::Inst_PlacePlusBas(),
                            {name, scan::tierName(tiers.at(above))});
}

// The file's text with each new entry inserted above the entry `above` names (-1: after the last
// entry, or after the header when there is none); every other line as it was.
QString withNewEntries(const QString& text, const scan::Install& install,
                       const QList<std::pair<qsizetype, qsizetype>>& inserts)
{
    const QStringList lines = splitLines(text);
    // The n-th entry line is taken for the n-th pack of the install. This holds because
    // planInstall removes the packs the file lacks and appends the new ones after the rest.
    QList<qsizetype> lineOfEntry;
    qsizetype lastWritten = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (entryPrefixOf(lines.at(i)) != EntryPrefix::None)
            lineOfEntry.append(i);
        if (!lines.at(i).trimmed().isEmpty())
            lastWritten = i;
    }
    qsizetype end = lineOfEntry.isEmpty() ? lastWritten + 1 : lineOfEntry.last() + 1;
    // A file of its header alone: the entries go after the blank line that ends it.
    if (lineOfEntry.isEmpty() && end + 1 < lines.size() && lines.at(end).trimmed().isEmpty())
        ++end;
    QMultiMap<qsizetype, QString> before; // by line, in the order given
    for (const auto& [pack, above] : inserts)
        before.insert(above < 0 ? end : lineOfEntry.at(above), install.packs.at(pack).line);
    QStringList out;
    out.reserve(lines.size() + inserts.size() + 1);
    // Goes one past the last line, as `end` may equal the number of lines and its entries would
    // otherwise be lost.
    for (qsizetype i = 0; i <= lines.size(); ++i) {
        const QList<QString> here = before.values(i);
        // QMultiMap gives the values of one key last in first out.
        for (auto it = here.crbegin(); it != here.crend(); ++it)
            out.append(*it);
        if (i < lines.size())
            out.append(lines.at(i));
    }
    // Past the last line (a file without its final line end): the new lines end with one.
    if (end == lines.size() && !inserts.isEmpty() && !lines.isEmpty())
        out.append(QString());
    return joinLines(out);
}

} // namespace

// Gives a fixed word whatever the language, where packActionName gives the one to show.
QString packActionKey(PackAction action)
{
    switch (action) {
    case PackAction::New:
        return u"new"_s;
    case PackAction::Update:
        return u"update"_s;
    case PackAction::Conflict:
        return u"conflict"_s;
    case PackAction::Refused:
        return u"refused"_s;
    }
    return {};
}

QString packActionName(PackAction action)
{
    switch (action) {
    case PackAction::New:
        return Localisation::Inst_ActionNouveau();
    case PackAction::Update:
        return Localisation::Inst_ActionMiseAJour();
    case PackAction::Conflict:
        return Localisation::Inst_ActionConflit();
    case PackAction::Refused:
        return Localisation::Inst_ActionRefuse();
    }
    return {};
}

qsizetype InstallPlan::installing() const
{
    return std::count_if(packs.begin(), packs.end(),
                         [](const PlannedPack& pack) { return pack.installed; });
}

bool InstallPlan::hasFindings() const
{
    return std::any_of(packs.begin(), packs.end(), [](const PlannedPack& pack) {
        return !pack.installed || pack.blocking > 0;
    });
}

// Tells an update from a clash of names. The tests run in order and the first that applies settles
// it: an empty installed folder may be replaced by any pack, and a folder with a nested pack is
// judged by that pack's name alone.
bool samePack(const scan::PackFacts& installed, const scan::PackFacts& incoming,
              const QString& incomingName)
{
    if (installed.place != scan::PackFacts::Place::Folder)
        return false;
    if (installed.rootItems.isEmpty())
        return true;
    if (!installed.nestedPack.isEmpty())
        return installed.nestedPack.compare(incomingName, Qt::CaseInsensitive) == 0;
    // Two libraries match without their contents being compared; if one of the two is not a
    // library, airports and DSFs decide.
    if (installed.library && incoming.library)
        return true;
    // One shared airport or DSF is enough, so a version that adds or drops some still matches.
    return airportIds(installed).intersects(airportIds(incoming))
           || dsfPaths(installed).intersects(dsfPaths(incoming));
}

InstallPlan planInstall(const IncomingSet& incoming, const PlanInput& input)
{
    InstallPlan plan;
    scan::InstallScan opened = scan::openInstall(input.iniPath, input.iniText);
    if (!opened.install) {
        plan.why = opened.why;
        return plan;
    }
    scan::Install& install = *opened.install;
    plan.iniPath = install.iniPath;
    plan.iniText = install.iniText;
    plan.customScenery = QDir(install.xplaneRoot).filePath(u"Custom Scenery"_s);
    // Folders the file lacks are X-Plane's to add, not the install's.
    install.packs.removeIf([](const scan::InstalledPack& pack) { return pack.isNew; });
    const qsizetype entries = install.packs.size();

    // The installed packs' reading and the library check count for `entries` steps each, an
    // incoming pack for one. With 200 entries and 3 packs the total is 403, and the phases start
    // at 0, 200 and 203.
    const qsizetype steps = 2 * entries + incoming.packs.size();
    qsizetype base = 0;
    // A true answer means stop. `base` is captured by reference, so each phase moves the count by
    // changing it, and `cancelled` asks without advancing.
    const auto progress = [&](qsizetype done, qsizetype) {
        return input.progress && input.progress(base + done, steps);
    };
    const auto cancelled = [&] { return progress(0, 0); };
    scan::DsfCache cache(input.dataFolder.isEmpty() ? QString()
                                                    : scan::dsfCachePath(input.dataFolder));
    cache.load();
    // The preview folder is removed with the incoming set, so anything cached under its path would
    // outlive its files.
    if (incoming.preview)
        cache.keepOut(incoming.preview->path());
    if (!scan::readPacks(install, progress, &cache)) {
        plan.stopped = true;
        return plan;
    }
    base = entries;

    const QHash<QString, QString> onDisk = namesOnDisk(plan.customScenery);
    QHash<QString, qsizetype> entryOf; // by the folder's case-folded name
    for (qsizetype i = 0; i < entries; ++i) {
        const QString folder = folderNameOf(install.packs.at(i).line).toString();
        // Where the file names a folder twice, the first line is the one used.
        if (!folder.isEmpty() && !entryOf.contains(folder.toCaseFolded()))
            entryOf.insert(folder.toCaseFolded(), i);
    }
    // Names of the packs this plan installs. Of two incoming packs with one name, the first
    // accepted keeps it; a skipped one leaves it free.
    QSet<QString> taken;
    QList<scan::PackFacts> facts(incoming.packs.size());
    qint64 needed = 0;
    // Each turn appends one planned pack, refused ones included, so that i means the same pack in
    // `facts`, `plan.packs` and the user's `renamed` and `skipped`.
    for (qsizetype i = 0; i < incoming.packs.size(); ++i) {
        const IncomingPack& pack = incoming.packs.at(i);
        PlannedPack planned;
        planned.incoming = pack;
        planned.name = input.renamed.value(i, pack.name);
        // A refused pack is not scanned, and giving it a new name does not lift the refusal.
        if (!pack.refusal.isEmpty()) {
            planned.action = PackAction::Refused;
            planned.installed = false;
            planned.why = pack.refusal;
            plan.packs.append(planned);
            continue;
        }
        const MemberCheck nameCheck =
            checkMember({planned.name.toUtf8(), MemberKind::Folder, {}}, QString());
        facts[i] = scan::scanPack(pack.readFrom, cancelled, &cache);
        if (pack.listing) {
            // Only what the scan reads was copied: the pack's root is as the archive lists it.
            facts[i].listing = pack.listing;
            facts[i].rootItems = pack.listing->value(QString());
            facts[i].place = scan::PackFacts::Place::Folder;
        }
        if (cancelled()) {
            plan.stopped = true;
            return plan;
        }
        ++base;
        const QString folded = planned.name.toCaseFolded();
        // Checked here although addSource did it, since the user may have given another name. A
        // slash is refused too: the name must be a single folder.
        if (nameCheck.refusal != MemberRefusal::None || planned.name.startsWith(u'.')
            || planned.name.contains(u'/')) {
            planned.action = PackAction::Conflict;
            planned.why = FillPlaceholders(Localisation::Inst_NomDePackRefuse(),
                                           {planned.name, nameCheck.refusal != MemberRefusal::None
                                                              ? memberRefusalText(nameCheck.refusal)
                                                              : Localisation::Inst_NomCache()});
        } else if (taken.contains(folded)) {
            planned.action = PackAction::Conflict;
            planned.why = FillPlaceholders(Localisation::Inst_ConflitDonne(), {planned.name});
        } else if (const auto there = onDisk.constFind(folded); there != onDisk.constEnd()) {
            const QString folder = QDir(plan.customScenery).filePath(*there);
            const auto entry = entryOf.constFind(folded);
            // A folder on disk without a line in the file was not read with the install, so it is
            // scanned now.
            const scan::PackFacts installed = entry != entryOf.constEnd()
                                                  ? install.packs.at(*entry).facts
                                                  : scan::scanPack(folder, cancelled, &cache);
            // The folder given may be the installed one itself, which cannot replace itself.
            // Canonical paths see through links and other spellings; an archive's pack is read
            // from the preview, so the question does not arise.
            if (!pack.fromArchive
                && QFileInfo(pack.readFrom).canonicalFilePath()
                       == QFileInfo(folder).canonicalFilePath()) {
                planned.action = PackAction::Refused;
                planned.why = FillPlaceholders(Localisation::Inst_DejaEnPlace(), {*there});
            } else if (samePack(installed, facts.at(i), planned.name)) {
                planned.action = PackAction::Update;
                // The spelling on disk wins: "alps" given for an installed "Alps" stays "Alps".
                planned.name = *there;
                planned.replaced = folder;
            } else {
                planned.action = PackAction::Conflict;
                planned.why = FillPlaceholders(Localisation::Inst_Conflit(), {*there});
            }
        } else {
            // A line whose folder is missing is the pack's, with its place and state.
            planned.action = entryOf.contains(folded) ? PackAction::Update : PackAction::New;
        }
        if (planned.action != PackAction::Conflict && planned.action != PackAction::Refused
            && !input.skipped.contains(i)) {
            // The room is asked again as each pack is written; here the plan says it early.
            needed += pack.bytes;
            // Asks for the room of all packs accepted so far. Margins aside, with 10 GB free and
            // packs of 6, 5 and 3 GB, the first passes, the second would make 11 and is refused,
            // and its size is taken back so that the third passes at 9.
            if (QString why = noRoomFor(plan.customScenery, needed); !why.isEmpty()) {
                planned.action = PackAction::Refused;
                planned.why = why;
                needed -= pack.bytes;
            }
        }
        // A skipped pack keeps its New or Update action but has no part in what follows.
        planned.installed = planned.action != PackAction::Conflict
                            && planned.action != PackAction::Refused && !input.skipped.contains(i);
        if (planned.installed)
            taken.insert(folded);
        plan.packs.append(planned);
    }

    // The install as it will be: the updates read from what replaces them, the new packs last.
    QList<qsizetype> entryOfPlanned(plan.packs.size(), -1);
    for (qsizetype i = 0; i < plan.packs.size(); ++i) {
        PlannedPack& planned = plan.packs[i];
        if (!planned.installed)
            continue;
        const auto entry = entryOf.constFind(planned.name.toCaseFolded());
        if (entry != entryOf.constEnd()) {
            // The line keeps its text, place and state. Reading the pack from the incoming files
            // makes the tiers and the library check judge the new version.
            scan::InstalledPack& pack = install.packs[*entry];
            pack.folder = planned.incoming.readFrom;
            pack.facts = facts.at(i);
            entryOfPlanned[i] = *entry;
        } else {
            // An update comes here too when its folder is on disk but the file has no line for it.
            // Appending leaves the indices of the file's own lines unmoved.
            scan::InstalledPack pack;
            pack.path = u"Custom Scenery/%1/"_s.arg(planned.name);
            pack.line = PrefixEnabled + pack.path;
            pack.name = planned.name;
            pack.folder = planned.incoming.readFrom;
            // An entry of the file once saved: checked, and its exports counted, as one.
            pack.isNew = false;
            pack.facts = facts.at(i);
            entryOfPlanned[i] = install.packs.size();
            install.packs.append(pack);
        }
        planned.line = install.packs.at(entryOfPlanned.at(i)).line;
    }

    // Each new pack on top of its own tier, the file's order being the model.
    const QList<scan::Tier> tiers = scan::tiersOf(install);
    QList<scan::OrderItem> items;
    for (qsizetype i = 0; i < install.packs.size(); ++i)
        items.append({tiers.at(i), i >= entries, i < entries ? i : -1});
    const QList<scan::OrderPlace> order = scan::proposedOrder(items);
    QHash<qsizetype, qsizetype> aboveOf; // new pack: the entry right below it, -1 for none
    QList<std::pair<qsizetype, qsizetype>> inserts;
    for (qsizetype k = 0; k < order.size(); ++k) {
        const qsizetype pack = order.at(k).item;
        if (pack < entries)
            continue;
        // Looks down the proposed order for the nearest line of the file, passing over other new
        // packs. With entries 0 to 2 and the order 0, 3, 4, 1, 2, packs 3 and 4 both get 1, and
        // withNewEntries writes 3 before 4.
        qsizetype above = -1;
        for (qsizetype next = k + 1; next < order.size() && above < 0; ++next) {
            if (order.at(next).item < entries)
                above = order.at(next).item;
        }
        aboveOf.insert(pack, above);
        inserts.append({pack, above});
    }
    plan.newText = withNewEntries(plan.iniText, install, inserts);

    scan::completeNames(install, cache);
    // Set outright, not counted up, since refused packs did not advance it.
    base = entries + incoming.packs.size();
    const std::optional<scan::LibraryCheck> check = scan::checkLibraries(install, progress);
    if (!check) {
        plan.stopped = true;
        return plan;
    }
    // Holds pointers into `check`, which must stay alive and unchanged while they are used.
    QHash<QString, const scan::PackCheck*> checked;
    for (const scan::PackCheck& pack : check->packs)
        checked.insert(pack.line.toCaseFolded(), &pack);

    const QStringList newLines = splitLines(plan.newText);
    for (qsizetype i = 0; i < plan.packs.size(); ++i) {
        PlannedPack& planned = plan.packs[i];
        if (!planned.installed)
            continue;
        const qsizetype entry = entryOfPlanned.at(i);
        planned.tier = tiers.at(entry);
        // This line was in the file already and is not moved, so it has no neighbour to name.
        if (entry < entries) {
            planned.placedBy = Localisation::Inst_PlaceGardee();
        } else {
            const qsizetype above = aboveOf.value(entry, -1);
            planned.above = above < 0 ? QString() : install.packs.at(above).line;
            planned.placedBy = placeText(install, tiers, entry, above);
        }
        for (qsizetype l = 0; l < newLines.size(); ++l) {
            if (sameLine(newLines.at(l), planned.line)) {
                planned.lineAfter = l + 1;
                break;
            }
        }
        const scan::PackCheck* found = checked.value(planned.line.toCaseFolded());
        if (!found)
            continue;
        planned.findings = scan::groupedFindings(*check, *found, 3);
        for (const scan::Finding& finding : found->findings) {
            // A disabled library enabled in the same edit no longer stops the name.
            const bool mended = finding.status == scan::RefStatus::Disabled && input.enableNeeded;
            if (scan::blocks(finding.status) && !mended)
                ++planned.blocking;
            // A disabled library's line is gathered once however many findings point to it, and
            // even when enabling was not asked for.
            if (finding.status == scan::RefStatus::Disabled && finding.by >= 0) {
                const QString& line = check->byOf(finding);
                if (!plan.needed.contains(line))
                    plan.needed.append(line);
            }
        }
    }
    if (input.enableNeeded && !plan.needed.isEmpty()) {
        // Works on the text that already has the new lines, so one edit carries both changes. When
        // no result comes back, the text stays as it was.
        if (const std::optional<ToggleResult> enabled = enableLines(plan.newText, plan.needed)) {
            plan.newText = enabled->text;
            plan.neededEnabled = true;
        }
    }
    // A cache that cannot be saved gives a warning and leaves the plan standing. The returns for a
    // stopped plan come earlier and do not save it.
    if (!input.dataFolder.isEmpty() && !cache.save())
        plan.warnings << FillPlaceholders(
            Localisation::Scan_CacheNonEnregistre(),
            {QDir::toNativeSeparators(scan::dsfCachePath(input.dataFolder))});
    return plan;
}

} // namespace kv
