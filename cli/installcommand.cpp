/*
 * Installs downloaded packs into the folder that holds the scenery file and enters them in that
 * file. The file is read, the given paths are searched for packs and a plan is made from both; a
 * dry run or a plan with nothing to install ends there, with the plan printed. Otherwise the packs
 * are put in place first and the file is saved last, against the stamp taken when it was read. The
 * plan goes to the result stream as text or JSON, while progress and failures go to the error
 * stream.
 */
#include "installcommand.h"

#include "cliio.h"
#include "core/files/textread.h"
#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "inputs.h"
#include "scan/install/folder.h"
#include "scan/packplan/installplan.h"
#include "scan/packplan/installrun.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace kv::cli {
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

// Lists the sources that have something to report, then each pack with its reason, line and
// findings, and last the libraries the packs need. It shows the plan and no outcome, so it can be
// printed before the packs are unpacked.
QString planText(const InstallPlan& plan, const IncomingSet& incoming, const QString& replacedPacks)
{
    QString text;
    QTextStream out(&text);
    out << filled(Localisation::Cli_InstPlanTitre(), {native(plan.customScenery)}) << '\n';
    for (const IncomingSource& source : incoming.sources) {
        if (!source.error.isEmpty())
            out << filled(Localisation::Cli_InstSource(), {native(source.path), source.error})
                << '\n';
        if (!source.innerArchives.isEmpty())
            out << filled(Localisation::Cli_InstArchivesInternes(),
                          {native(source.path), source.innerArchives.join(u", "_s)})
                << '\n';
    }
    for (const PlannedPack& pack : plan.packs) {
        const QString tier = pack.installed ? scan::tierName(pack.tier) : QString();
        out << filled(Localisation::Cli_InstPack(),
                      {scan::escapedName(pack.name.toUtf8()), whereFrom(pack.incoming),
                       packActionName(pack.action), sizeText(pack.incoming.bytes),
                       QString::number(pack.incoming.files)})
            << '\n';
        if (!pack.why.isEmpty())
            out << "  " << pack.why << '\n';
        // A pack left out still gets an explanation: its own why, or the standard text when that
        // is empty. Its line and findings are skipped.
        if (!pack.installed) {
            if (pack.why.isEmpty())
                out << "  " << Localisation::Cli_InstPasse() << '\n';
            continue;
        }
        out << filled(Localisation::Cli_InstLigne(),
                      {QString::number(pack.lineAfter), tier, pack.placedBy})
            << '\n';
        if (!pack.replaced.isEmpty())
            out << filled(Localisation::Cli_InstRemplace(),
                          {native(pack.replaced), native(replacedPacks)})
                << '\n';
        for (const scan::FindingGroup& group : pack.findings)
            out << filled(Localisation::Cli_InstConstat(),
                          {group.action(), QString::number(group.count), group.examples(3)})
                << '\n';
    }
    if (!plan.needed.isEmpty())
        out << filled(plan.neededEnabled ? Localisation::Cli_InstActiver()
                                         : Localisation::Cli_InstActiverNon(),
                      {plan.needed.join(u", "_s)})
            << '\n';
    return text;
}

QJsonArray stringArray(const QStringList& texts)
{
    QJsonArray array;
    for (const QString& text : texts)
        array.append(text);
    return array;
}

// A null run means that nothing was carried out: the outcome keys are then left out of the packs
// and dry_run is true, also when --dry-run was not given but there was nothing to install.
QJsonObject planJson(const InstallPlan& plan, const IncomingSet& incoming, const InstallRun* run,
                     bool written)
{
    QJsonArray sources;
    for (const IncomingSource& source : incoming.sources)
        sources.append(QJsonObject{{u"path"_s, source.path},
                                   {u"archive"_s, source.archive},
                                   {u"error"_s, source.error},
                                   {u"inner_archives"_s, stringArray(source.innerArchives)},
                                   {u"strays"_s, stringArray(source.strays)}});
    QJsonArray packs;
    for (qsizetype i = 0; i < plan.packs.size(); ++i) {
        const PlannedPack& pack = plan.packs.at(i);
        QJsonArray findings;
        for (const scan::FindingGroup& group : pack.findings)
            findings.append(
                QJsonObject{{u"action"_s, group.action()},
                            {u"scope"_s, group.library.isEmpty() ? u"pack"_s : u"library"_s},
                            {u"library"_s, group.library},
                            {u"status"_s, scan::refStatusKey(group.status)},
                            {u"entry"_s, group.entry},
                            {u"count"_s, qint64(group.count)},
                            {u"paths"_s, stringArray(group.paths)}});
        QJsonObject object{{u"name"_s, pack.name},
                           {u"source"_s, pack.incoming.source},
                           {u"pack_root"_s, pack.incoming.packRoot},
                           {u"action"_s, packActionKey(pack.action)},
                           {u"installed"_s, pack.installed},
                           {u"why"_s, pack.why},
                           {u"bytes"_s, pack.incoming.bytes},
                           {u"files"_s, qint64(pack.incoming.files)},
                           {u"findings"_s, findings},
                           {u"blocking"_s, qint64(pack.blocking)}};
        // The placing keys exist just for packs to be installed, so a reader of the JSON must test
        // "installed" before using "line" or "tier".
        if (pack.installed) {
            object.insert(u"tier"_s, scan::tierKey(pack.tier));
            object.insert(u"line"_s, pack.line);
            object.insert(u"line_after"_s, qint64(pack.lineAfter));
            object.insert(u"above"_s, pack.above);
            object.insert(u"placed_by"_s, pack.placedBy);
            object.insert(u"replaced"_s, pack.replaced);
        }
        // Outcomes are matched to packs by index, so the run must hold one for each planned pack,
        // those left out included.
        if (run) {
            const PackOutcome& outcome = run->outcomes.at(i);
            object.insert(u"done"_s, outcome.ok);
            object.insert(u"error"_s, outcome.error);
            object.insert(u"archived_as"_s, outcome.archivedAs);
        }
        packs.append(object);
    }
    return QJsonObject{{u"ini"_s, plan.iniPath},
                       {u"custom_scenery"_s, plan.customScenery},
                       {u"dry_run"_s, run == nullptr},
                       {u"written"_s, written},
                       {u"needed_libraries"_s, stringArray(plan.needed)},
                       {u"needed_enabled"_s, plan.neededEnabled},
                       {u"sources"_s, sources},
                       {u"packs"_s, packs},
                       {u"warnings"_s, stringArray(plan.warnings)}};
}

bool sourceErrors(const IncomingSet& incoming)
{
    return std::any_of(incoming.sources.begin(), incoming.sources.end(),
                       [](const IncomingSource& source) { return !source.error.isEmpty(); });
}

bool packErrors(const InstallPlan& plan)
{
    // A reason counts even on a pack that is still to be installed, so such a run ends with
    // ExitFailed although the pack may be in place.
    return std::any_of(plan.packs.begin(), plan.packs.end(),
                       [](const PlannedPack& pack) { return !pack.why.isEmpty(); });
}

bool blocking(const InstallPlan& plan)
{
    // Findings of a pack that is left out do not count, as it is not put in place.
    return std::any_of(plan.packs.begin(), plan.packs.end(),
                       [](const PlannedPack& pack) { return pack.installed && pack.blocking > 0; });
}

} // namespace

int runInstall(const CommandOptions& options, QIODevice& out, QTextStream& err)
{
    const std::optional<QString> iniPath = sceneryIniPath(options.ini, err);
    if (!iniPath)
        return ExitFailed;
    const SceneryFileRead ini = readSceneryFile(*iniPath);
    if (!ini.why.isEmpty()) {
        err << filled(Localisation::Cli_InstIniIllisible(), {ini.why}) << '\n';
        err.flush();
        return ExitFailed;
    }
    // Without a data folder the command goes on: previews use the temporary folder and
    // replacedPacks stays empty.
    const QString data = dataFolder(err);
    const QString previewParent = data.isEmpty() ? QDir::tempPath() : data;
    // Clearing comes before findIncoming is given the same folder, so that it cannot take away
    // what the current run puts there.
    removeUnfinished(previewParent, PreviewPrefix);
    const QString customScenery = QFileInfo(*iniPath).absolutePath();
    for (const QString& left : removeUnfinishedUnpacks(customScenery))
        err << filled(Localisation::Cli_InstNettoye(), {native(QDir(customScenery).filePath(left))})
            << '\n';

    QStringList paths;
    for (const QString& path : options.paths)
        paths << absolutePathText(path);
    const IncomingSet incoming = findIncoming(paths, previewParent);
    PlanInput input;
    input.iniPath = *iniPath;
    input.iniText = ini.text;
    input.dataFolder = data;
    const InstallPlan plan = planInstall(incoming, input);
    if (!plan.why.isEmpty()) {
        err << filled(Localisation::Cli_InstIniIllisible(), {plan.why}) << '\n';
        err.flush();
        return ExitFailed;
    }
    const QString replacedPacks = data.isEmpty() ? QString() : replacedPacksFolder(data);
    for (const QString& warning : plan.warnings)
        err << warning << '\n';
    // Problems do not stop the packs that can be installed; they are remembered here and turn the
    // exit status into ExitFailed at the end.
    const bool errors = sourceErrors(incoming) || packErrors(plan);

    OutputWriter writer(out);
    if (options.dryRun || plan.installing() == 0) {
        writer.write(options.json ? QJsonDocument(planJson(plan, incoming, nullptr, false)).toJson()
                                  : planText(plan, incoming, replacedPacks).toUtf8());
        if (!writer.finish(err))
            return ExitFailed;
        if (plan.installing() == 0 && !options.dryRun)
            err << Localisation::Cli_InstRienAInstaller() << '\n';
        err.flush();
        // A plan with nothing to install fails even as a dry run, though the message above is kept
        // for real runs.
        if (errors || plan.installing() == 0)
            return ExitFailed;
        return blocking(plan) ? ExitWithDialogs : ExitClean;
    }
    // The text form is written before the work starts; JSON waits for the outcomes, so that the
    // output is one single document.
    if (!options.json)
        writer.write(planText(plan, incoming, replacedPacks).toUtf8());

    InstallRunInput runInput;
    runInput.replacedPacks = replacedPacks;
    runInput.when = QDateTime::currentDateTime();
    // Two arguments pick the installer's own runInstall, so this is not a recursive call.
    const InstallRun run = runInstall(plan, runInput);
    for (qsizetype i = 0; i < plan.packs.size(); ++i) {
        const PlannedPack& pack = plan.packs.at(i);
        const PackOutcome& outcome = run.outcomes.at(i);
        // An outcome that is not ok but has no error is passed over in silence; the archived copy
        // is named independently of both.
        if (outcome.ok)
            err << filled(Localisation::Cli_InstInstalle(), {pack.name, sizeText(outcome.bytes)})
                << '\n';
        else if (!outcome.error.isEmpty())
            err << filled(Localisation::Cli_InstEchec(), {pack.name, outcome.error}) << '\n';
        if (!outcome.archivedAs.isEmpty())
            err << filled(Localisation::Cli_InstRange(), {pack.name, native(outcome.archivedAs)})
                << '\n';
    }
    bool written = false;
    bool keptCopies = false;
    QString why;
    // An unchanged text is not saved: written stays false and why stays empty, which does not
    // count as a failure below. The stamp dates from the read at the start, so a file edited while
    // the packs were being unpacked is refused instead of overwritten.
    if (run.text != plan.iniText) {
        const CliSave save = saveAsApply(*iniPath, run.text, ini.stamp, options.archive, err);
        why = save.why;
        keptCopies = save.keptCopies;
        written = why.isEmpty();
        // Packs already unpacked are not taken back when the save fails, so the message then adds
        // a text about their folders.
        if (written)
            err << filled(Localisation::Cli_Enregistre(), {*iniPath}) << '\n';
        else if (run.installed() > 0)
            err << why << ' ' << Localisation::Cli_InstDossiersEnPlace() << '\n';
        else
            err << why << '\n';
    }
    if (options.json)
        writer.write(QJsonDocument(planJson(plan, incoming, &run, written)).toJson());
    if (!writer.finish(err))
        return ExitFailed;
    err.flush();
    // One failed pack out of three gives status 2 even if the other two are in place and the file
    // was written; the JSON's "done" and "written" tell these cases apart.
    if (errors || run.failed() > 0 || !why.isEmpty() || run.installed() == 0)
        return ExitFailed;
    // The two conditions are joined before the choice is made, so either one alone gives status 1.
    return blocking(plan) || keptCopies ? ExitWithDialogs : ExitClean;
}

} // namespace kv::cli
