// apply and installs: the result written over the user's file, and where X-Plane is.
#include "reordercommand.h"

#include "cliio.h"
#include "core/diff/unifieddiff.h"
#include "core/files/textread.h"
#include "core/files/xplaneinstalls.h"
#include "core/reorder/reorder.h"
#include "core/reorder/save.h"
#include "core/text/scenerytext.h"

#include <QDateTime>
#include <QDir>
#include <QIODevice>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace kv::cli {
namespace {

int nothingWritten(QTextStream& err, const QString& why)
{
    if (!why.isEmpty())
        err << why << ' ';
    err << u"Rien n'a été écrit."_s << '\n';
    err.flush();
    return ExitFailed;
}

QString changedWhileRead(const QString& path)
{
    return u"« %1 » a changé pendant qu'il était lu : un autre programme (X-Plane, un autre "
           "organiseur, une synchronisation…) est en train de l'écrire. Réessayez dans un "
           "instant."_s.arg(path);
}

} // namespace

int runApply(const ReorderOptions& options, QIODevice& out, QTextStream& err)
{
    const std::optional<QString> iniPath = sceneryIniPath(options.ini, err);
    if (!iniPath)
        return nothingWritten(err, QString());
    CliIO io(err);
    SceneryTexts texts;
    if (!buildResult(texts, options.model, *iniPath, io)) {
        if (texts.TextSrcSpack == ChangingError)
            return nothingWritten(err, changedWhileRead(*iniPath));
        reportErrorTexts(texts, err);
        return nothingWritten(err, u"Aucun résultat n'a pu être construit."_s);
    }
    int written = io.shown().isEmpty() ? ExitClean : ExitWithDialogs;
    const MaybeItem file = GetFitemAbsPath(*iniPath, false);
    // The file must still be the one the result was built from. It is compared as text, so that
    // only a different content counts, not a byte-order mark.
    const TextRead now = readTextFile(file, MaxSceneryTextBytes);
    if (now.stamp != texts.SourceStamp)
        return nothingWritten(err, changedWhileRead(*iniPath));
    const QString& current = now.text;
    if (current == texts.TextDestSpack) {
        err << u"« %1 » est déjà dans cet ordre : rien n'a été écrit."_s.arg(*iniPath) << '\n';
        err.flush();
        return ExitUnchanged;
    }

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
    if (!options.archive.isEmpty()) {
        archiveFolder = GetFitemAbsPath(archivePath, false);
        if (!archiveFolder || !archiveFolder->isFolder())
            return nothingWritten(err,
                                  u"Le dossier d'archive « %1 » n'existe pas."_s.arg(archivePath));
    }
    // The command line asks nothing: a failed archive copy or a file changed meanwhile stops it.
    const SavePolicy refuse{[] { return false; }, [] { return false; }};
    const SaveSteps steps = saveWithArchive(*file, texts.TextDestSpack, &texts.SourceStamp,
                                            archiveFolder, QDateTime::currentDateTime(), refuse);
    if (steps.stopped == SaveSteps::Stop::AtArchive)
        return nothingWritten(
            err, u"La copie d'archive de « %1 » n'a pas pu être faite dans « %2 »."_s.arg(
                     *iniPath, archivePath));
    if (steps.archive == SaveSteps::Archive::Made)
        err << u"Copie d'archive : « %1 »"_s.arg(QDir::toNativeSeparators(steps.archivePath))
            << '\n';
    const WriteResult& saved = steps.written;
    for (const QString& copy : saved.keptCopies) {
        err << u"Une sauvegarde interrompue a laissé une copie de l'ancien contenu, gardée pour "
               "vous : « %1 »"_s.arg(copy)
            << '\n';
        written = ExitWithDialogs;
    }
    switch (saved.status) {
    case WriteResult::Status::Written:
        break;
    case WriteResult::Status::Changed:
        return nothingWritten(err, changedWhileRead(*iniPath));
    case WriteResult::Status::ReadOnly:
        return nothingWritten(err, u"« %1 » est en lecture seule : rendez-le modifiable pour "
                                   "l'enregistrer."_s.arg(*iniPath));
    case WriteResult::Status::Failed:
        return nothingWritten(
            err, u"« %1 » n'a pas pu être écrit ; il est resté tel qu'il était."_s.arg(*iniPath));
    }
    err << u"Enregistré : « %1 »"_s.arg(*iniPath) << '\n';
    err.flush();
    return written;
}

int runInstalls(QIODevice& out, QTextStream& err)
{
    const QString folder = xplane::defaultPrefsFolder();
    QStringList notes;
    const QList<xplane::Install> installs = xplane::recordedInstalls(folder, &notes);
    for (const QString& note : notes)
        err << note << '\n';
    if (installs.isEmpty()) {
        err << u"Aucune installation d'X-Plane n'est enregistrée dans « %1 »."_s.arg(
            QDir::toNativeSeparators(folder))
            << '\n';
        err.flush();
        return ExitFailed;
    }
    QString text;
    for (const xplane::Install& install : installs) {
        text += u"X-Plane %1 : %2\n"_s.arg(install.version).arg(install.folder);
        text += u"  %1 (%2)\n"_s.arg(install.sceneryIni,
                                     install.iniExists ? u"présent"_s : u"absent"_s);
    }
    OutputWriter writer(out);
    writer.write(text);
    return writer.finish(err) ? ExitClean : ExitFailed;
}

} // namespace kv::cli
