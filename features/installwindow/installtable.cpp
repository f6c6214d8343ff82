/*
 * Turns a plan, and later the run made from it, into the texts shown to the user, keeping no state
 * and touching no widget. installRows() builds one row per pack in plan order, so a row number is
 * also an index into the plan, and small helpers word the cells and the tip. installNotes() and
 * installSummary() word what stands around the table; installOutcome() pairs the plan with its run
 * by position.
 */
#include "installtable.h"

#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "scan/proposal/tierorder.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace kv {
namespace {

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The source and, for a pack inside it, its folder there.
QString whereFrom(const IncomingPack& pack)
{
    return pack.packRoot.isEmpty() ? native(pack.source)
                                   : native(pack.source) + u" › "_s + pack.packRoot;
}

// A pack going in shows its line in the new order and what placed it there; one left out shows the
// reason instead, or the plain "skipped" text when the plan gives none.
QString placeOf(const PlannedPack& pack)
{
    if (pack.installed)
        return FillPlaceholders(Localisation::Txt_InstallerLigne(),
                                {QString::number(pack.lineAfter), pack.placedBy});
    return pack.why.isEmpty() ? Localisation::Txt_InstallerPasse() : pack.why;
}

QString findingsOf(const PlannedPack& pack)
{
    QStringList groups;
    for (const scan::FindingGroup& group : pack.findings)
        groups << FillPlaceholders(Localisation::Txt_InstallerConstat(),
                                   {group.action(), QString::number(group.count)});
    return groups.join(u"; "_s);
}

// Gathers one line per thing to say and joins them, so a pack with nothing to add gets an empty
// tip.
QString tipOf(const PlannedPack& pack, const QString& replacedPacks)
{
    QStringList lines;
    if (!pack.why.isEmpty())
        lines << pack.why;
    if (pack.action == PackAction::Conflict)
        lines << Localisation::Txt_InstallerRenommer();
    // A replaced folder is moved only if the pack goes in, so a skipped update does not mention
    // it.
    if (!pack.replaced.isEmpty() && pack.installed)
        lines << FillPlaceholders(Localisation::Txt_InstallerRemplace(), {native(replacedPacks)});
    for (const scan::FindingGroup& group : pack.findings)
        lines << group.action() + u" : "_s + group.examples(3);
    return lines.join(u'\n');
}

} // namespace

QList<InstallRow> installRows(const InstallPlan& plan, const QString& replacedPacks)
{
    QList<InstallRow> rows;
    rows.reserve(plan.packs.size());
    for (const PlannedPack& pack : plan.packs) {
        InstallRow row;
        // Sized to all columns at once, so cells can be set by column and the check column keeps
        // an empty text.
        row.cells.resize(InstallColumnCount);
        row.cells[InstallNameColumn] = pack.name;
        row.cells[InstallTierColumn] = pack.installed ? scan::tierName(pack.tier) : QString();
        row.cells[InstallSizeColumn] = sizeText(pack.incoming.bytes);
        row.cells[InstallActionColumn] = packActionName(pack.action);
        row.cells[InstallPlaceColumn] = placeOf(pack);
        row.cells[InstallFindingsColumn] = findingsOf(pack);
        row.cells[InstallSourceColumn] = whereFrom(pack.incoming);
        row.tip = tipOf(pack, replacedPacks);
        row.checked = pack.installed;
        // Rests on the action and not on `installed`: an update the user skipped is unchecked but
        // can still be checked again.
        row.checkable = pack.action == PackAction::New || pack.action == PackAction::Update;
        // A conflict stays renamable although its box is locked, since another name is the way out
        // of it.
        row.renamable = pack.action != PackAction::Refused;
        row.conflict = pack.action == PackAction::Conflict;
        rows << row;
    }
    return rows;
}

QStringList installNotes(const IncomingSet& incoming, const InstallPlan& plan,
                         const QStringList& removed)
{
    QStringList notes;
    for (const IncomingSource& source : incoming.sources) {
        // The two tests are independent: a source with an error and unopened inner archives gives
        // two lines.
        if (!source.error.isEmpty())
            notes << FillPlaceholders(Localisation::Cli_InstSource(),
                                      {native(source.path), source.error});
        if (!source.innerArchives.isEmpty())
            notes << FillPlaceholders(Localisation::Cli_InstArchivesInternes(),
                                      {native(source.path), source.innerArchives.join(u", "_s)});
    }
    if (!removed.isEmpty())
        notes << FillPlaceholders(Localisation::Txt_InstallerRestesRetires(),
                                  {removed.join(u", "_s)});
    return notes + plan.warnings;
}

QString installSummary(const InstallPlan& plan)
{
    return FillPlaceholders(Localisation::Txt_InstallerResume(),
                            {QString::number(plan.installing()), QString::number(plan.packs.size()),
                             native(plan.customScenery)});
}

QString installOutcome(const InstallPlan& plan, const InstallRun& run)
{
    // A cancelled run gets this one line alone, without the outcome of each pack.
    if (run.cancelled)
        return Localisation::Txt_InstallerAnnule();
    QStringList lines;
    if (run.installed() == 0) {
        lines << Localisation::Txt_InstallerRienInstalle();
    } else {
        qint64 written = 0;
        // Failed packs add nothing: 2 GB put in place and 500 MB that failed count as 2 GB.
        for (const PackOutcome& outcome : run.outcomes)
            written += outcome.ok ? outcome.bytes : 0;
        lines << FillPlaceholders(
            Localisation::Txt_InstallerFait(),
            {QString::number(run.installed()), native(plan.customScenery), sizeText(written)});
    }
    // Outcomes match packs by index, and the loop ends with the shorter list. One pack may give
    // both a failure line and a line on its archived folder.
    for (qsizetype i = 0; i < plan.packs.size() && i < run.outcomes.size(); ++i) {
        const QString& name = plan.packs.at(i).name;
        const PackOutcome& outcome = run.outcomes.at(i);
        if (!outcome.error.isEmpty())
            lines << FillPlaceholders(Localisation::Cli_InstEchec(), {name, outcome.error});
        if (!outcome.archivedAs.isEmpty())
            lines << FillPlaceholders(Localisation::Cli_InstRange(),
                                      {name, native(outcome.archivedAs)});
    }
    return lines.join(u'\n');
}

} // namespace kv
