/*
 * Resolves what a command line names into the data the commands work on, and saves a result
 * without asking questions. Locations become absolute paths or a fetched model, the model and the
 * user's file become a reordered text, and the save turns each way it can stop into one text for
 * the caller. Problems come back as empty values or as texts, so the caller chooses the exit
 * status.
 */
#include "inputs.h"

#include "cliio.h"
#include "core/files/prefsformat.h"
#include "core/files/xplaneinstalls.h"
#include "core/net/modelfetch.h"
#include "core/net/modelsources.h"
#include "core/reorder/run.h"
#include "core/reorder/save.h"
#include "core/text/localisation.h"

#include <QDateTime>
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
    return QDir::toNativeSeparators(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
}

std::optional<QString> sceneryIniPath(const QString& ini, QTextStream& err)
{
    // A recognised version name wins over a file of that name in the current folder. Other text is
    // taken as a path, and whether the file exists is not tested here.
    const std::optional<int> version = xplane::versionNamed(ini);
    if (!version)
        return absolutePathText(ini);
    const QString folder = xplane::defaultPrefsFolder();
    QStringList notes;
    const std::optional<QString> found =
        xplane::sceneryIniOf(xplane::recordedInstalls(folder, &notes), *version);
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
    // An empty result need not end the command: install, for one, goes on with the temporary
    // folder.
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
    // Only a file location is made absolute; the path cleaning would take a URL for a relative
    // path and drop one of its two slashes.
    const std::unique_ptr<ModelSource> source = makeModelSource(
        kind, kind == ModelKind::File ? absolutePathText(location) : location, fetcher());
    return awaitModel(*source);
}

bool buildResult(SceneryTexts& texts, const QString& model, const QString& iniPath, UserIO& io)
{
    // InitVars comes first, since it sets up the same structure that the model's text and stamp
    // are then moved into.
    InitVars(texts, true, true);
    ModelRead read = readModel(model);
    texts.TextModel = std::move(read.text);
    texts.ModelStamp = std::move(read.stamp);
    return RunChecksAndReorder(texts, iniPath, io);
}

CliSave saveAsApply(const QString& iniPath, const QString& text, const FileStamp& readAs,
                    const QString& archive, QTextStream& err)
{
    CliSave save;
    const MaybeItem file = GetFitemAbsPath(iniPath, false);
    if (!file) {
        save.why = filled(Localisation::Cli_EcritureImposs(), {iniPath});
        return save;
    }
    MaybeItem archiveFolder;
    const QString archivePath = archive.isEmpty() ? QString() : absolutePathText(archive);
    // The archive folder is checked before the save starts, so a wrong folder leaves the scenery
    // file untouched.
    if (!archive.isEmpty()) {
        archiveFolder = GetFitemAbsPath(archivePath, false);
        if (!archiveFolder || !archiveFolder->isFolder()) {
            save.why = filled(Localisation::Cli_DossArchivAbsent(), {archivePath});
            return save;
        }
    }
    // The command line asks nothing: a failed archive copy or a file changed meanwhile stops it.
    const SavePolicy refuse{[] { return false; }, [] { return false; }};
    const SaveSteps steps =
        saveWithArchive(*file, text, &readAs, archiveFolder, QDateTime::currentDateTime(), refuse);
    if (steps.stopped == SaveSteps::Stop::AtArchive) {
        save.why = filled(Localisation::Cli_CopieArchivImposs(), {iniPath, archivePath});
        return save;
    }
    // Said before the write's own status is looked at, so the copy is named even when the write
    // was then refused.
    if (steps.archive == SaveSteps::Archive::Made)
        err << filled(Localisation::Cli_CopieArchiv(),
                      {QDir::toNativeSeparators(steps.archivePath)})
            << '\n';
    for (const QString& copy : steps.written.keptCopies) {
        err << filled(Localisation::Cli_CopieGardee(), {copy}) << '\n';
        save.keptCopies = true;
    }
    // An empty why is the success signal that callers test, so a new status must set a text unless
    // the file was written.
    switch (steps.written.status) {
    case WriteResult::Status::Written:
        break;
    case WriteResult::Status::Changed:
        save.why = filled(Localisation::Cli_ChangeEnLecture(), {iniPath});
        break;
    case WriteResult::Status::ReadOnly:
        save.why = filled(Localisation::Cli_LectureSeule(), {iniPath});
        break;
    case WriteResult::Status::Failed:
        save.why = filled(Localisation::Cli_EcritureImposs(), {iniPath});
        break;
    }
    return save;
}

} // namespace kv::cli
