#include "proposecommand.h"

#include "cliio.h"
#include "core/files/modelsource.h"
#include "core/files/prefsformat.h"
#include "core/files/textread.h"
#include "core/text/localisation.h"
#include "core/text/scenerytext.h"
#include "inputs.h"
#include "scan/proposal.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace kv::cli {

int runPropose(const CommandOptions& options, QIODevice& out, QTextStream& err)
{
    const std::optional<QString> iniPath = sceneryIniPath(options.ini, err);
    if (!iniPath)
        return ExitFailed;
    QString ini = LireFichierSpack(GetFitemAbsPath(*iniPath, false));
    std::optional<QString> model;
    if (!options.model.isEmpty())
        model = readModel(options.model).text;
    const bool iniOk = checkSceneryText(ini);
    const bool modelOk = !model || checkSceneryText(*model);
    if (!iniOk || !modelOk) {
        for (const QString* text : {&ini, model ? &*model : nullptr}) {
            if (text && isErrorText(*text))
                err << *text << '\n' << '\n';
        }
        err.flush();
        return ExitFailed;
    }
    // The ini lives in "Custom Scenery", inside the X-Plane folder.
    const QString root = QFileInfo(QFileInfo(*iniPath).absolutePath()).absolutePath();
    // What earlier scans read of the DSF files, in the data folder the window uses too.
    const QString dataFolder = QDir(prefs::systemDataRoot()).filePath(prefs::DataFolderName);
    scan::DsfCache cache(QDir(dataFolder).exists() ? scan::dsfCachePath(dataFolder) : QString());
    cache.load();
    const std::optional<scan::Proposal> proposal = scan::propose({ini, root, model, {}, &cache});
    cache.save();
    if (!proposal)
        return ExitFailed;

    OutputWriter writer(out);
    if (options.json) {
        QJsonArray packs;
        for (const scan::ProposedPack& pack : proposal->packs)
            packs.append(QJsonObject{{u"line"_s, pack.line},
                                     {u"tier"_s, scan::tierKey(pack.tier)},
                                     {u"evidence"_s, pack.evidence},
                                     {u"new"_s, pack.isNew},
                                     {u"placed"_s, scan::placementKey(pack.placed)}});
        const QJsonObject result{{u"model"_s, proposal->model},
                                 {u"packs"_s, packs},
                                 {u"warnings"_s, QJsonArray::fromStringList(proposal->warnings)}};
        writer.write(QJsonDocument(result).toJson(QJsonDocument::Indented));
    } else {
        writer.write(proposal->model);
        for (const QString& warning : proposal->warnings)
            err << warning << '\n';
    }
    if (!writer.finish(err))
        return ExitFailed;
    err.flush();
    return proposal->warnings.isEmpty() ? ExitClean : ExitWithDialogs;
}

} // namespace kv::cli
