// "Proposer un modèle": the packs read on a worker thread, the model saved where the user says,
// then made the model of a run.
#include "winmain.h"

#include "core/files/filetypes.h"
#include "core/files/textread.h"
#include "core/files/wholefile.h"
#include "core/text/localisation.h"
#include "core/text/scenerytext.h"
#include "core/text/textpieces.h"
#include "core/userio/worker.h"
#include "mainwindow/reportwindow.h"
#include "scan/libcheck/libcheck.h"
#include "scan/libcheck/residue.h"
#include "scan/proposal/proposal.h"
#include "scan/proposal/proposalreport.h"
#include "utilities/desktop.h"
#include "utilities/dialogs.h"
#include "utilities/fncts.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace kv {
namespace {

#ifdef Q_OS_WIN
// Reads the packs on a worker thread, builds a proposed model from them and saves it for a run.
// ActProposerModele copies the fields, starts the worker and shows the progress;
// ProposerModele_Done turns the result into m_proposed and a report, then calls
// EnregistrerModelePropose. That method can also be called later from the report's button, so
// m_proposed is kept until a save succeeds. The idle flag covers the scan and a Work object covers
// the dialogs, and both must be released before the next step, which refuses to start otherwise.
constexpr Qt::CaseSensitivity PathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity PathCase = Qt::CaseSensitive;
#endif

// A path with its links resolved as far as it exists: a file not yet made is named under its
// folder's real path.
QString realPath(const QString& path)
{
    const QFileInfo info(path);
    // canonicalFilePath gives an empty string for a file that does not exist, hence the detour
    // through the folder. If the folder is missing too, the path is only tidied as text, with no
    // links resolved.
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                            : QDir(folder).filePath(info.fileName());
}

// An empty path matches nothing, not even another empty one: there may be no model at all, and
// that must not count as a clash.
bool samePlace(const QString& a, const QString& b)
{
    return !a.isEmpty() && !b.isEmpty() && realPath(a).compare(realPath(b), PathCase) == 0;
}

bool inside(const QString& path, const QString& folder)
{
    const QString where = realPath(path);
    const QString root = realPath(folder);
    // The slash keeps a sibling with a longer name out: "/X/Custom Scenery2/m.ini" does not start
    // with "/X/Custom Scenery/". Files in deeper subfolders do count as inside.
    return where.startsWith(root + u'/', PathCase);
}

} // namespace

// Returns the text to show, or an empty string when the place is accepted. The single files are
// tested before the folder: the .ini lies in that folder itself and would otherwise get the more
// general message.
QString proposalSaveRefusal(const QString& target, const QString& iniPath, const QString& modelPath)
{
    if (samePlace(target, iniPath))
        return FillPlaceholders(Localisation::Txt_ProposerPasSurIni(),
                                {QDir::toNativeSeparators(target)});
    if (samePlace(target, modelPath))
        return FillPlaceholders(Localisation::Txt_ProposerPasSurModele(),
                                {QDir::toNativeSeparators(target)});
    const QString customScenery = QFileInfo(iniPath).absolutePath();
    if (inside(target, customScenery))
        return FillPlaceholders(Localisation::Txt_ProposerPasDansCustom(),
                                {QDir::toNativeSeparators(QFileInfo(target).absolutePath()),
                                 QDir::toNativeSeparators(customScenery)});
    return {};
}

// The widgets are read here and their texts copied, because the worker thread must not touch the
// window.
void WinMain::ActProposerModele()
{
    if (!m_idle.isIdle() || m_idle.atWork())
        return;
    // Everything is read on the worker: the file, the model of the window (a readable file keeps
    // its order) and the packs.
    const QString iniField = TextFieldSpack->text();
    // Only the file source counts: with the address chosen, or a blank field, modelField stays
    // empty and the proposal is made without a model.
    const QString modelField = RdButtSrc0->isChecked() && !TextFieldMod1->text().trimmed().isEmpty()
                                   ? TextFieldMod1->text()
                                   : QString();
    const QString dataFolder = Fncts::DossAppData ? Fncts::DossAppData->fsPath() : QString();
    // Set back to true by ProposerModele_Done or, when the user cancels, by stopScan; a new way
    // out of the scan has to do the same.
    m_idle.setIdle(false);
    QProgressDialog* progress =
        showScanProgress(u"ProgressProposer"_s, Localisation::Txt_ProposerTitre(),
                         Localisation::Txt_ProposerLecture);
    // Shared by the two functions below: the worker's part fills it, the closing part empties it
    // afterwards. It lives as long as either of them does, even though this method has long
    // returned.
    auto result = std::make_shared<ProposalScan>();
    m_scanWorker->start(
        [=](const Worker::Control& control) {
            if (!modelField.isEmpty())
                result->model = readSceneryFile(modelField);
            // The scan's callback does two jobs: it reports the progress and returns true once the
            // user has cancelled.
            result->scan = scan::scanInstall({iniField,
                                              dataFolder,
                                              [&](qsizetype done, qsizetype total) {
                                                  control.report(done, total);
                                                  return control.cancelled();
                                              },
                                              {},
                                              scan::residueKeeper()});
        },
        [this, progress, result] {
            // Hidden at once: the dialogs that follow run their own event loops.
            progress->hide();
            progress->deleteLater();
            ProposerModele_Done(std::move(*result));
        });
}

// label is passed as a function because its text is needed anew at each report, to be filled with
// the two numbers: first "0" and "…", later for example "3" and "40".
QProgressDialog* WinMain::showScanProgress(const QString& name, const QString& title,
                                           QString (*label)(QStringView))
{
    auto* progress = new QProgressDialog(this);
    progress->setObjectName(name);
    progress->setWindowTitle(title);
    progress->setLabelText(FillPlaceholders(label({}), {u"0"_s, u"…"_s}));
    progress->setCancelButtonText(Localisation::Btn_Annuler());
    progress->setWindowModality(Qt::WindowModal);
    // Without these two the dialog would reset and hide itself on reaching its maximum, while the
    // closing part of the scan is still to come.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumDuration(0);
    // An empty range shows a busy bar until the first report brings a total.
    progress->setRange(0, 0);
    connect(m_scanWorker, &Worker::progress, progress,
            [progress, label](qint64 done, qint64 total) {
                // The maximum goes first, since a value beyond the current maximum is not
                // accepted, and that maximum starts at 0.
                progress->setMaximum(int(total));
                progress->setValue(int(done));
                progress->setLabelText(
                    FillPlaceholders(label({}), {QString::number(done), QString::number(total)}));
            });
    // Kept so that stopScan can find the dialog.
    m_scanProgress = progress;
    connect(progress, &QProgressDialog::canceled, this, [this] { stopScan(); });
    progress->show();
    return progress;
}

// Reached from the dialog's cancel button: asks the worker to stop and gives the window back to
// the user.
void WinMain::stopScan()
{
    m_scanWorker->cancel();
    if (m_scanProgress) {
        m_scanProgress->hide();
        // Not a direct delete: this runs inside a signal of that very dialog, which must still
        // exist when the signal returns.
        m_scanProgress->deleteLater();
    }
    m_idle.setIdle(true);
}

// Asks until a place is accepted or the user cancels, which gives an empty item. The caller can
// write to the result without asking again: replacing an existing file has been confirmed by then.
MaybeItem WinMain::askWhereToSaveModel(const QString& iniPath, const QString& modelPath)
{
    // Beside the current model when there is one, else among the user's documents.
    const MaybeItem modelItem = TextFieldMod1->text().trimmed().isEmpty()
                                    ? MaybeItem()
                                    : GetFitemAbsPath(TextFieldMod1->text(), false);
    const QString currentModel = modelItem ? modelItem->fsPath() : QString();
    const QString modelFolder =
        currentModel.isEmpty() ? QString() : QFileInfo(currentModel).absolutePath();
    // An empty modelFolder is no directory either, so a missing model and a vanished folder both
    // fall back to the documents, and then to the home folder.
    QString folder = QFileInfo(modelFolder).isDir() ? modelFolder : m_desktop.documentsFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    QString name = Localisation::Txt_ProposerNomFichier();
    // The .ini files first, so that the dialog keeps the name's ".ini".
    const QString filter = Localisation::Txt_ProposerFiltre() + u";;"_s + dialogFilter(TextPlain());
    for (;;) {
        const MaybeItem initial = itemAtPath(QDir(folder).filePath(name));
        const MaybeItem target =
            m_dialogs.MyDialogSave(*initial, Localisation::Txt_ProposerEnregistrer(), filter, this);
        if (!target)
            return target;
        // When no model was read, the file named in the window stands in for it, so that a model
        // that could not be read is not overwritten either.
        const QString refusal = proposalSaveRefusal(target->fsPath(), iniPath,
                                                    modelPath.isEmpty() ? currentModel : modelPath);
        // A refused place is said before any question of replacing; the dialog then opens again
        // where it was, with the name typed.
        if (!refusal.isEmpty()) {
            m_dialogs.notify(refusal, IconCaution, this);
            name = QFileInfo(target->fsPath()).fileName();
            continue;
        }
        if (!QFileInfo::exists(target->fsPath())
            || m_dialogs.confirm(FillPlaceholders(Localisation::Txt_ProposerRemplacer(),
                                                  {QDir::toNativeSeparators(target->fsPath())}),
                                 Localisation::Btn_Remplacer(), Localisation::Btn_Annuler(),
                                 IconCaution, this))
            return target;
        // Here the place itself was allowed and only the replacing declined, so the dialog reopens
        // in the folder just chosen; after a refusal it keeps the earlier folder.
        folder = QFileInfo(target->fsPath()).absolutePath();
        name = QFileInfo(target->fsPath()).fileName();
    }
}

void WinMain::ProposerModele_Done(ProposalScan scanned)
{
    {
        // Marks the dialogs below as work in progress. The block ends before
        // EnregistrerModelePropose is called, as that method returns at once while work is marked.
        const IdleFlag::Work work(m_idle);
        if (!scanned.scan.install) {
            // Stopped, or a file that cannot be used.
            if (!scanned.scan.why.isEmpty())
                m_dialogs.notify(
                    FillPlaceholders(Localisation::Txt_ProposerIniIlisible(), {scanned.scan.why}),
                    IconCaution, this);
            return m_idle.setIdle(true);
        }
        // A model that cannot be read is left out only if the user says so.
        std::optional<QString> model;
        QString modelPath;
        // Three cases: a model that was read is used, one that failed needs the user's consent,
        // and one that was never asked for passes both tests and leaves `model` empty without a
        // question.
        if (scanned.model && scanned.model->why.isEmpty()) {
            model = scanned.model->text;
            modelPath = scanned.model->stamp.path;
        } else if (scanned.model
                   && !m_dialogs.confirm(
                       FillPlaceholders(Localisation::Txt_ProposerModeleIlisible(),
                                        {scanned.model->why}),
                       Localisation::Btn_Cont(), Localisation::Btn_Annuler(), IconCaution, this)) {
            return m_idle.setIdle(true);
        }
        const scan::Install& install = *scanned.scan.install;
        scan::Proposal proposal = scan::proposeFor(install, model);
        // Added before the warnings are counted, so that the numbers in the report and in
        // m_proposed include them: 2 from the proposal and 1 here make 3.
        proposal.warnings << scan::neededLibraryWarnings(install);
        // Holds all that a later save needs, since the scan's results are gone once this method
        // returns.
        m_proposed = ProposedModel{proposal.model, install.iniPath, modelPath,
                                   proposal.packs.size(), proposal.warnings.size()};
        // The report first: it stays, whatever the save dialog's answer.
        showProposalReport(FillPlaceholders(Localisation::Txt_ProposerNonEnregistre(),
                                            {QString::number(proposal.packs.size()),
                                             QString::number(proposal.warnings.size())},
                                            m_dialogs),
                           proposal.warnings, scan::reportRows(install.iniText, proposal));
    }
    m_idle.setIdle(true);
    EnregistrerModelePropose();
}

void WinMain::EnregistrerModelePropose()
{
    // The report's button can be clicked at any time, also during a run or when nothing is left to
    // save.
    if (!m_proposed || !m_idle.isIdle() || m_idle.atWork())
        return;
    {
        const IdleFlag::Work work(m_idle);
        // A reference into m_proposed, valid until the reset below. The dialogs run event loops in
        // between, but ActProposerModele refuses to start while work is marked, so no new proposal
        // can replace it meanwhile.
        const ProposedModel& proposed = *m_proposed;
        const MaybeItem target = askWhereToSaveModel(proposed.iniPath, proposed.modelPath);
        if (!target) {
            // The report stays in sight, its "Enregistrer le modèle…" ready.
            if (m_report)
                m_report->raise();
            return;
        }
        const QString path = AbsPath_f(*target, false);
        if (!writeWholeFile(target->fsPath(), proposed.text.toUtf8())) {
            m_dialogs.notify(
                FillPlaceholders(Localisation::Txt_ProposerEcritureImposs(), {path}, m_dialogs),
                IconCaution, this);
            // As after a cancelled dialog, m_proposed is kept, so the report's button can try
            // again.
            return;
        }
        // The run takes its model from the window, so the saved file is entered in the field and
        // its source selected.
        TextFieldMod1->setText(path);
        RdButtSrc0->setChecked(true);
        QString summary = FillPlaceholders(
            Localisation::Txt_ProposerRapport(),
            {QString::number(proposed.packs), QString::number(proposed.warnings), path}, m_dialogs);
        if (!proposed.modelPath.isEmpty())
            summary += u' '
                       + FillPlaceholders(Localisation::Txt_ProposerDapresModele(),
                                          {proposed.modelPath}, m_dialogs);
        if (m_report) {
            m_report->setSummary(summary);
            // Goes together with the reset of m_proposed: there is nothing left to save until
            // showProposalReport enables the button for the next proposal.
            if (auto* save = m_report->findChild<QPushButton*>(u"BtnEnregistrerModele"_s))
                save->setEnabled(false);
        }
        m_proposed.reset();
    }
    // The run shows what moves, in the "Différences" view, before anything is saved.
    if (PopMenuAff->currentIndex() != DifferencesRow)
        PopMenuAff->setCurrentIndex(int(DifferencesRow));
    // Outside the block, so that the run does not find the save still marked as work.
    BtnRun_Pressed();
}

void WinMain::showProposalReport(const QString& summary, const QStringList& warnings,
                                 QList<scan::ReportRow> rows)
{
    ReportWindow* report = reportWindow(m_report, u"WinRapportProposer"_s,
                                        Localisation::Txt_RapportTitre(), m_reportPlace);
    // The report window is reused, so the button is looked up by name and made only once;
    // connecting it at each report would save several times per click.
    auto* save = report->findChild<QPushButton*>(u"BtnEnregistrerModele"_s);
    if (!save) {
        save = report->addAction(Localisation::Txt_ProposerEnregistrerBouton(),
                                 u"BtnEnregistrerModele"_s);
        connect(save, &QPushButton::clicked, this, &WinMain::EnregistrerModelePropose);
    }
    save->setEnabled(true);
    report->showReport(summary, warnings, proposalTable(std::move(rows), report),
                       proposalTableWidths());
    report->show();
    report->raise();
}

// `kept` and `place` are captured by reference and used when the dialog finishes, so callers must
// pass members that live as long as the window, not local variables.
ReportWindow* WinMain::reportWindow(QPointer<ReportWindow>& kept, const QString& name,
                                    const QString& title, QRect& place)
{
    // Empty the first time, and again if the window has been destroyed, as a QPointer clears
    // itself. The place noted when the dialog finished is then used for the new one, fitted to the
    // screen area available now.
    if (!kept) {
        kept = new ReportWindow(this, name, title);
        kept->setGeometry(ReportWindow::placement(place, m_desktop.availableScreenArea()));
        connect(kept, &QDialog::finished, this, [&kept, &place] {
            if (kept)
                place = kept->geometry();
        });
    }
    return kept;
}

} // namespace kv
