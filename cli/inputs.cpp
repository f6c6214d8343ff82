/*
 * Turns what was typed on the command line into the inputs of a run: the path of the user's file,
 * the data folder, the model's text and, in buildResult, the reordered result. Notes and failures
 * met on the way to a path or folder go on the caller's error stream, while a model that can't be
 * read comes back as text in place of the model.
 */
#include "inputs.h"

#include "cliio.h"
#include "core/files/prefsformat.h"
#include "core/files/xplaneinstalls.h"
#include "core/net/modelfetch.h"
#include "core/net/modelsources.h"
#include "core/reorder/run.h"
#include "core/text/localisation.h"

#include <QDir>
#include <QTextStream>

namespace kv::cli {
namespace {

// The network connection URL sources share. Kept for the life of the process: deleting the network
// manager right after an abort can wait seconds for its thread, and the command ends soon after
// anyway.
ModelFetcher& fetcher()
{
    static ModelFetcher* const kept = new ModelFetcher;
    return *kept;
}

} // namespace

QString absolutePathText(const QString& path)
{
    // Typed in /data/x, "../a.ini" becomes /data/a.ini. A path that is already absolute does not
    // depend on the current folder.
    return QDir::toNativeSeparators(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
}

std::optional<QString> sceneryIniPath(const QString& ini, QTextStream& err)
{
    const std::optional<int> version = xplane::versionNamed(ini);
    // Anything that is not a version name is taken as a path, and its existence is not tested
    // here.
    if (!version)
        return absolutePathText(ini);
    const QString folder = xplane::defaultPrefsFolder();
    QStringList notes;
    const std::optional<QString> found =
        xplane::sceneryIniOf(xplane::recordedInstalls(folder, &notes), *version);
    // Written before the result is tested, so the notes show even when a file was found.
    for (const QString& note : notes)
        err << note << '\n';
    if (!found)
        err << filled(Localisation::Cli_AucuneInstallVersion(),
                      {QString::number(*version), QDir::toNativeSeparators(folder)})
            << '\n';
    return found;
}

QString dataFolder(QTextStream& err)
{
    const QString folder =
        prefs::ensureDataFolder(prefs::systemDataRoot(), prefs::systemOlderDataRoot());
    if (folder.isEmpty())
        err << filled(Localisation::Cli_SansCache(),
                      {QDir::toNativeSeparators(
                          QDir(prefs::systemDataRoot()).filePath(prefs::DataFolderName))})
            << '\n';
    return folder;
}

ModelRead readModel(const QString& location)
{
    const ModelKind kind = kindOfLocation(location);
    // Only a file path is made absolute: absolutePathText would turn a URL into a path under the
    // current folder.
    const std::unique_ptr<ModelSource> source = makeModelSource(
        kind, kind == ModelKind::File ? absolutePathText(location) : location, fetcher());
    return awaitModel(*source);
}

bool buildResult(SceneryTexts& texts, const QString& model, const QString& iniPath, UserIO& io)
{
    InitVars(texts, true, true);
    // The model must be in texts before the checks run. A failed read is not stopped here: its
    // error text goes in as the model.
    ModelRead read = readModel(model);
    texts.TextModel = std::move(read.text);
    texts.ModelStamp = std::move(read.stamp);
    return RunChecksAndReorder(texts, iniPath, io);
}

} // namespace kv::cli
