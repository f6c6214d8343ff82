/*
 * Builds the reordered text from the model and the user's file, then either saves it over that
 * file or prints the difference. The file is read a second time after the build, and its stamp
 * must match the one the build recorded before anything else is decided. An unchanged text ends
 * the run before the dry run and the save. Each refusal goes through nothingWritten, so the user
 * is told that the file was left as it was.
 */
#include "applycommand.h"

#include "cliio.h"
#include "core/diff/unifieddiff.h"
#include "core/files/textread.h"
#include "core/reorder/reorder.h"
#include "core/text/localisation.h"
#include "core/text/scenerytext.h"
#include "inputs.h"

#include <QDir>
#include <QIODevice>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace kv::cli {
namespace {

// An empty reason means that it has already been printed, as after sceneryIniPath or
// reportErrorTexts would be; the closing sentence is printed in either case.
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
        // A source that changed during the build is told apart from the other failures, which have
        // their own texts to report.
        if (texts.TextSrcSpack == ChangingError)
            return nothingWritten(err, changedWhileRead(*iniPath));
        reportErrorTexts(texts, err);
        return nothingWritten(err, Localisation::Cli_AucunResultat());
    }
    // Messages shown during the build do not stop the run, but they change its exit code.
    int written = io.shown().isEmpty() ? ExitClean : ExitWithDialogs;
    const MaybeItem file = GetFitemAbsPath(*iniPath, false);
    // The file must still be the one the result was built from. It is compared as text, so that
    // only a different content counts, not a byte-order mark.
    const TextRead now = readTextFile(file, MaxSceneryTextBytes);
    if (now.stamp != texts.SourceStamp)
        return nothingWritten(err, changedWhileRead(*iniPath));
    const QString& current = now.text;
    // Returning here also means that no archive copy is made when there is nothing to change.
    if (current == texts.TextDestSpack) {
        err << filled(Localisation::Cli_DejaDansCetOrdre(), {*iniPath}) << '\n';
        err.flush();
        return ExitUnchanged;
    }

    // The code returned is the one the build earned, so dialogs show in a dry run too.
    if (options.dryRun) {
        OutputWriter writer(out);
        writer.write(unifiedDiff(current, texts.TextDestSpack, *iniPath, *iniPath));
        if (!writer.finish(err))
            return ExitFailed;
        err.flush();
        return written;
    }

    const CliSave save =
        saveAsApply(*iniPath, texts.TextDestSpack, texts.SourceStamp, options.archive, err);
    // Kept copies raise the code even after a clean build; a save that failed overrides both just
    // below.
    if (save.keptCopies)
        written = ExitWithDialogs;
    if (!save.why.isEmpty())
        return nothingWritten(err, save.why);
    err << filled(Localisation::Cli_Enregistre(), {*iniPath}) << '\n';
    err.flush();
    return written;
}

} // namespace kv::cli
