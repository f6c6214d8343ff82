/*
 * Replaces a file's content in two layers. ActSaveFile settles with the user what goes where, then
 * saveWithArchive copies the old file and writes the new text, calling back through the policy
 * when the copy fails or the file has changed. A file stamp ties the save to the run: it is
 * compared before the write and overwritten after a successful one, so that the next save is
 * measured against this one.
 */
#include "save.h"

#include "core/files/wholefile.h"
#include "core/text/localisation.h"
#include "core/text/scenerytext.h"
#include "core/text/textpieces.h"
#include "core/userio/userio.h"
#include "reorder.h"

using namespace Qt::StringLiterals;

namespace kv {
namespace {

// Continuer / Annuler question; true for Continuer.
bool askToContinue(UserIO& io, const QString& message)
{
    return io.confirm(message, Localisation::Btn_Cont(), Localisation::Btn_Annuler());
}

enum class Mode { SaveAfterArchive, SaveOnly };

} // namespace

WriteResult saveText(const FolderItem& file, const QString& text, const FileStamp* unchangedSince)
{
    return writeWholeFile(file.fsPath(), text.toUtf8(), AtLink::WriteTarget, unchangedSince);
}

bool SauvFichier(const FolderItem& file, const QString& text)
{
    return !saveText(file, text);
}

QString archiveName(const QString& fileName, const QDateTime& when)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A dot at index 0 does not count: ".ini" has no extension and gets the date at its end, while
    // "a.b.ini" splits into "a.b" and ".ini".
    const bool hasExtension = dot > 0;
    const QString base = hasExtension ? fileName.left(dot) : fileName;
    const QString extension = hasExtension ? fileName.mid(dot) : QString();
    // In a Qt date format two single quotes stand for one literal quote.
    return base + u'_' + when.toString(u"yyyy-MM-dd_HH''mm''ss"_s) + extension;
}

bool archiveCopy(const FolderItem& file, const FolderItem& folder, const QDateTime& when)
{
    return copyToNewFile(file.fsPath(),
                         folder.child(archiveName(file.name(), when), false).fsPath());
}

SaveSteps saveWithArchive(const FolderItem& file, const QString& text, const FileStamp* readAs,
                          const MaybeItem& archiveFolder, const QDateTime& when,
                          const SavePolicy& policy)
{
    SaveSteps steps;
    if (archiveFolder) {
        if (archiveCopy(file, *archiveFolder, when)) {
            steps.archive = SaveSteps::Archive::Made;
            // The same `when` gives the same name again, so this is the path of the copy just
            // made.
            steps.archivePath =
                archiveFolder->child(archiveName(file.name(), when), false).fsPath();
        } else {
            steps.archive = SaveSteps::Archive::Failed;
            if (!policy.writeWithoutArchive()) {
                steps.stopped = SaveSteps::Stop::AtArchive;
                return steps;
            }
        }
    }
    steps.written = saveText(file, text, readAs);
    if (steps.written.status == WriteResult::Status::Changed) {
        if (!policy.replaceChangedFile()) {
            steps.stopped = SaveSteps::Stop::AtChange;
            return steps;
        }
        // The second write replaces the whole result, so the copies reported by the first are set
        // aside and put back in front. It passes no stamp, so it does not compare again.
        QStringList kept = steps.written.keptCopies;
        steps.written = saveText(file, text);
        kept.append(steps.written.keptCopies);
        steps.written.keptCopies = kept;
    }
    return steps;
}

SaveOutcome ActSaveFile(const SaveRequest& request, UserIO& io, const PathContext& context)
{
    const QDateTime now = request.now;
    // The differences are a reading of two texts, not the text of a file.
    if (request.differencesShown) {
        io.notify(Localisation::Txt_SauvDifferencesRefusee());
        return SaveOutcome::Refused;
    }

    const QString shown = request.currentText();
    if (shown.isEmpty() || isErrorText(shown)) {
        if (!askToContinue(io, Localisation::Txt_TxtAreaPasScenPack()))
            return SaveOutcome::Cancelled;
    }

    MaybeItem archiveFolder;
    if (request.archive)
        archiveFolder = GetFitemAbsPath(request.archivePath, false, context);

    MaybeItem destination;
    const std::optional<View> view = request.view;
    // Without a view the destination stays empty and the save ends just below, which is why later
    // code can dereference `view`.
    if (!view)
        io.internalFault(u"PopMenuAff, Which Selection ?"_s);
    else
        destination = GetFitemAbsPath(*view == View::Model ? request.modelPath : request.spackPath,
                                      false, context);
    if (!destination) {
        io.notify(Localisation::Txt_ImpLocDossSauvFich());
        return SaveOutcome::NoDestination;
    }

    // Stays SaveOnly when the user goes on without a usable archive folder, or when the
    // destination does not exist yet and there is nothing to copy.
    Mode mode = Mode::SaveOnly;
    if (request.archive) {
        if (!PasNil_Existe_Alias(archiveFolder, true) || !DossPasPack_f(*archiveFolder)) {
            if (!askToContinue(io, Localisation::Txt_ImpLocDossSauvAnc()))
                return SaveOutcome::Cancelled;
        } else if (!destination->exists()) {
            if (!askToContinue(io, Localisation::Txt_PasAncFichAsauv()))
                return SaveOutcome::Cancelled;
        } else {
            mode = Mode::SaveAfterArchive;
        }
    }

    const QString question = FillPlaceholders(
        Localisation::Txt_SurSauv(), {request.viewCaption, AbsPath_f(*destination, false)}, io);
    if (!io.confirm(question, Localisation::Btn_SauvFichier(), Localisation::Btn_Annuler()))
        return SaveOutcome::Cancelled;

    FileStamp* const stamp = *view == View::Model ? request.modelStamp : request.spackStamp;
    // Only a stamp of this very file says what the run read.
    const FileStamp* const readAs =
        stamp && stamp->isSet() && stamp->path == destination->fsPath() ? stamp : nullptr;
    // Both functions capture locals by reference, so they must not outlive this call.
    const SavePolicy askTheUser{
        [&] { return askToContinue(io, Localisation::Txt_ErreurCopiAncScen()); },
        [&] {
            const QString changed = FillPlaceholders(Localisation::Txt_FichModifDepuisLecture(),
                                                     {AbsPath_f(*destination, false)}, io);
            return io.confirm(changed, Localisation::Btn_SauvFichier(), Localisation::Btn_Annuler(),
                              IconCaution);
        },
    };
    // The text is read again here, after the confirmation; the earlier reading served only the
    // test for an empty or error text.
    const SaveSteps steps = saveWithArchive(
        *destination, request.currentText(), readAs,
        mode == Mode::SaveAfterArchive ? archiveFolder : MaybeItem(), now, askTheUser);
    if (steps.stopped != SaveSteps::Stop::No)
        return SaveOutcome::Cancelled;
    const WriteResult& written = steps.written;
    // Comes before the failure test, so that kept copies are named even when the write failed.
    if (!written.keptCopies.isEmpty()) {
        io.notify(Localisation::Txt_CopiesGardees(), IconNote, nullptr,
                  written.keptCopies.join(PlatformEol));
    }
    if (!written) {
        io.notify(Localisation::Txt_ErreurEcrNouvScen());
        return SaveOutcome::WriteFailed;
    }
    // Updated even when `readAs` was null: a model saved with an unset stamp is compared from its
    // next save on.
    if (stamp)
        *stamp = written.stamp;
    io.playSound(Sound::Diapo_c, true);
    // An archive that failed but was waived by the user counts as plain Saved.
    return steps.archive == SaveSteps::Archive::Made ? SaveOutcome::SavedWithArchive
                                                     : SaveOutcome::Saved;
}

} // namespace kv
