/*
 * Proposes a scenery model for an install, optionally starting from a given model, and writes it
 * as plain text or JSON. runPropose settles the ini path and the model before it scans, so a model
 * that cannot be read ends the run early through refused. Nothing goes to `out` until the scan has
 * succeeded. Warnings from the proposal and from the library check share one list, which also
 * decides the exit code.
 */
#include "proposecommand.h"

#include "cliio.h"
#include "core/files/modelsource.h"
#include "core/files/textread.h"
#include "core/net/modelsources.h"
#include "core/text/localisation.h"
#include "core/text/scenerytext.h"
#include "inputs.h"
#include "scan/install/installscan.h"
#include "scan/libcheck/libcheck.h"
#include "scan/libcheck/residue.h"
#include "scan/proposal/proposal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace kv::cli {
namespace {

// Nothing is proposed, and why; `detail`, when given, is the fetch's own error text.
int refused(QTextStream& err, const QString& why, const QString& detail = QString())
{
    err << filled(Localisation::Txt_ProposerIniIlisible(), {why}) << '\n';
    if (!detail.isEmpty())
        err << detail << '\n';
    err.flush();
    return ExitFailed;
}

} // namespace

int runPropose(const CommandOptions& options, QIODevice& out, QTextStream& err)
{
    const std::optional<QString> iniPath = sceneryIniPath(options.ini, err);
    if (!iniPath)
        return ExitFailed;
    // Stays nullopt when no model was named, which proposeFor can tell from a model whose text is
    // empty.
    std::optional<QString> model;
    if (!options.model.isEmpty()) {
        if (kindOfLocation(options.model) == ModelKind::File) {
            SceneryFileRead read = readSceneryFile(absolutePathText(options.model));
            if (!read.why.isEmpty())
                return refused(err, read.why);
            model = std::move(read.text);
        } else {
            // The same field carries the model or the error text of a failed fetch, so
            // checkSceneryText decides which it is; a text that fails is passed on as the detail
            // of the refusal.
            QString text = readModel(options.model).text;
            if (!checkSceneryText(text))
                return refused(err, filled(Localisation::Cli_ModeleIlisible(), {options.model}),
                               text);
            model = std::move(text);
        }
    }
    // What earlier scans read of the DSF files, in the data folder the window uses too.
    const QString data = dataFolder(err);
    const scan::InstallScan scanned =
        scan::scanInstall({*iniPath, data, {}, {}, scan::residueKeeper()});
    if (!scanned.install) {
        err << scanned.refusal(Localisation::Txt_ProposerIniIlisible()) << '\n';
        err.flush();
        return ExitFailed;
    }
    scan::Proposal proposal = scan::proposeFor(*scanned.install, model);
    // Added before any output, since the JSON, the lines on `err` and the exit code all read this
    // list.
    proposal.warnings << scan::neededLibraryWarnings(*scanned.install);

    OutputWriter writer(out);
    if (options.json) {
        QJsonArray packs;
        for (const scan::ProposedPack& pack : proposal.packs)
            packs.append(QJsonObject{{u"line"_s, pack.line},
                                     {u"tier"_s, scan::tierKey(pack.tier)},
                                     {u"evidence"_s, pack.evidence},
                                     {u"new"_s, pack.isNew},
                                     {u"placed"_s, scan::placementKey(pack.placed)}});
        const QJsonObject result{{u"model"_s, proposal.model},
                                 {u"packs"_s, packs},
                                 {u"warnings"_s, QJsonArray::fromStringList(proposal.warnings)}};
        writer.write(QJsonDocument(result).toJson(QJsonDocument::Indented));
    } else {
        // The model goes out alone, with the warnings on `err`, so that redirecting `out` gives
        // just the model's text.
        writer.write(proposal.model);
        for (const QString& warning : proposal.warnings)
            err << warning << '\n';
    }
    if (!writer.finish(err))
        return ExitFailed;
    err.flush();
    // A single warning is enough for ExitWithDialogs, unlike in runMap, where only conflicts
    // count.
    return proposal.warnings.isEmpty() ? ExitClean : ExitWithDialogs;
}

} // namespace kv::cli
