/*
 * Puts the reordered text in place of the user's scenery_packs.ini, or shows what would change.
 * The result is built first, then the file is read again and its stamp compared with the one kept
 * from the build, so a file edited in between is left alone. A dry run ends there; otherwise the
 * archive folder is checked and the save makes its copy before writing. Messages go to `err` and
 * the diff to `out`, and the exit code starts as clean or with dialogs and can only be raised or
 * replaced by a failure or "unchanged".
 */
#include "applycommand.h"

#include "cliio.h"
#include "core/diff/unifieddiff.h"
#include "core/files/textread.h"
#include "core/reorder/reorder.h"
#include "core/reorder/save.h"
#include "core/text/localisation.h"
#include "core/text/scenerytext.h"
#include "inputs.h"

#include <QDateTime>
#include <QDir>
#include <QIODevice>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace kv::cli {
namespace {

// Returns the exit code as well, so that a caller can print the reason and leave in one statement.
// An empty `why` prints the closing sentence alone.
int nothingWritten(QTextStream& err, const QString& why)
{
    if (!why.isEmpty())
        err << why << ' ';
    err << Localisation::Cli_RienEcrit() << '\n';
    err.flush();
    return ExitFailed;
}

QString changedWhileRead(const QString& path)
{
    return filled(Localisation::Cli_ChangeEnLecture(), {path});
}

} // namespace

int runApply(const CommandOptions& options, QIODevice& out, QTextStream& err)
{
    const std::optional<QString> iniPath = sceneryIniPath(options.ini, err);
    if (!iniPath)
        return nothingWritten(err, QString());
    CliIO io(err);
    SceneryTexts texts;
    if (!buildResult(texts, options.model, *iniPath, io)) {
        // A file that changed during the build is marked by this value in the source text; it gets
        // its own message instead of the collected error texts.
        if (texts.TextSrcSpack == ChangingError)
            return nothingWritten(err, changedWhileRead(*iniPath));
        reportErrorTexts(texts, err);
        return nothingWritten(err, Localisation::Cli_AucunResultat());
    }
    int written = io.shown().isEmpty() ? ExitClean : ExitWithDialogs;
    const MaybeItem file = GetFitemAbsPath(*iniPath, false);
    // The file must still be the one the result was built from. It is compared as text, so that
    // only a different content counts, not a byte-order mark.
    const TextRead now = readTextFile(file, MaxSceneryTextBytes);
    if (now.stamp != texts.SourceStamp)
        return nothingWritten(err, changedWhileRead(*iniPath));
    const QString& current = now.text;
    // Tested before the dry run, so an order already right never yields an empty diff.
    // ExitUnchanged also replaces ExitWithDialogs when messages were shown.
    if (current == texts.TextDestSpack) {
        err << filled(Localisation::Cli_DejaDansCetOrdre(), {*iniPath}) << '\n';
        err.flush();
        return ExitUnchanged;
    }

    // Leaves before the archive option is looked at: a dry run with a missing archive folder still
    // succeeds.
    if (options.dryRun) {
        OutputWriter writer(out);
        writer.write(unifiedDiff(current, texts.TextDestSpack, *iniPath, *iniPath));
        if (!writer.finish(err))
            return ExitFailed;
        err.flush();
        return written;
    }

    MaybeItem archiveFolder;
    const QString archivePath =
        options.archive.isEmpty() ? QString() : absolutePathText(options.archive);
    // The folder must already exist; it is not created here. Without the option, archiveFolder
    // stays empty.
    if (!options.archive.isEmpty()) {
        archiveFolder = GetFitemAbsPath(archivePath, false);
        if (!archiveFolder || !archiveFolder->isFolder())
            return nothingWritten(err, filled(Localisation::Cli_DossArchivAbsent(), {archivePath}));
    }
    // The command line asks nothing: a failed archive copy or a file changed meanwhile stops it.
    const SavePolicy refuse{[] { return false; }, [] { return false; }};
    // The stamp goes along because the file can still change after the comparison above; that case
    // comes back as Status::Changed.
    const SaveSteps steps = saveWithArchive(*file, texts.TextDestSpack, &texts.SourceStamp,
                                            archiveFolder, QDateTime::currentDateTime(), refuse);
    if (steps.stopped == SaveSteps::Stop::AtArchive)
        return nothingWritten(
            err, filled(Localisation::Cli_CopieArchivImposs(), {*iniPath, archivePath}));
    // Reported before the outcome of the write, so the user learns of the copy even when the write
    // then fails.
    if (steps.archive == SaveSteps::Archive::Made)
        err << filled(Localisation::Cli_CopieArchiv(),
                      {QDir::toNativeSeparators(steps.archivePath)})
            << '\n';
    const WriteResult& saved = steps.written;
    // A kept copy is something the user has to know about, so a successful write no longer exits
    // as clean.
    for (const QString& copy : saved.keptCopies) {
        err << filled(Localisation::Cli_CopieGardee(), {copy}) << '\n';
        written = ExitWithDialogs;
    }
    switch (saved.status) {
    case WriteResult::Status::Written:
        break;
    case WriteResult::Status::Changed:
        return nothingWritten(err, changedWhileRead(*iniPath));
    case WriteResult::Status::ReadOnly:
        return nothingWritten(err, filled(Localisation::Cli_LectureSeule(), {*iniPath}));
    case WriteResult::Status::Failed:
        return nothingWritten(err, filled(Localisation::Cli_EcritureImposs(), {*iniPath}));
    }
    err << filled(Localisation::Cli_Enregistre(), {*iniPath}) << '\n';
    err.flush();
    return written;
}

} // namespace kv::cli
