// "Proposer un modèle": the packs read on a worker thread, the model saved where the user says,
// then made the model of a run.
#include "proposewindow.h"

#include "core/files/filetypes.h"
#include "core/files/saveplace.h"
#include "core/files/textread.h"
#include "core/files/wholefile.h"
#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "core/userio/worker.h"
#include "features/proposewindow/proposaltable.h"
#include "features/reportwindow/featurehost.h"
#include "features/reportwindow/scanprogress.h"
#include "scan/install/installscan.h"
#include "scan/libcheck/libcheck.h"
#include "scan/libcheck/residue.h"
#include "scan/proposal/proposal.h"
#include "scan/proposal/proposalreport.h"
#include "utilities/desktop.h"
#include "utilities/dialogs.h"
#include "utilities/idleflag.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace kv {

// What the worker hands back. `model` is empty when no model was to be read; one that could not be
// read is present, with its reason in `why`.
struct ProposeWindow::ProposalScan
{
    scan::InstallScan scan;
    std::optional<SceneryFileRead> model;
};

ProposeWindow::ProposeWindow(FeatureHost& host)
    : m_host(host), m_report(u"WinRapportProposer"_s, Localisation::Txt_RapportTitre())
{
}

ProposeWindow::~ProposeWindow() = default;

// Only starts the reading and returns; ProposerModele_Done carries on with the result. Does
// nothing while the program is busy.
void ProposeWindow::ActProposerModele()
{
    IdleFlag& idle = m_host.idle();
    if (!idle.isIdle() || idle.atWork())
        return;
    // Everything is read on the worker: the file, the model of the window (a readable file keeps
    // its order) and the packs.
    const QString iniField = m_host.iniField();
    // The host's fields are copied into strings here, before the worker starts, so that it works
    // on its own copies and not on the window. An empty modelField means no model: either the
    // model isn't taken from a file or the field is blank.
    const QString modelField =
        m_host.modelFromFile() && !m_host.modelFileField().trimmed().isEmpty()
            ? m_host.modelFileField()
            : QString();
    const QString dataFolder = m_host.dataFolder();
    // Shared by both functions below: the worker fills it, the second one moves it out, and it
    // lives as long as either still holds it.
    auto result = std::make_shared<ProposalScan>();
    m_host.scans().start(
        u"ProgressProposer"_s, Localisation::Txt_ProposerTitre(), Localisation::Txt_ProposerLecture,
        [=](const Worker::Control& control) {
            if (!modelField.isEmpty())
                result->model = readSceneryFile(modelField);
            result->scan = scan::scanInstall({iniField,
                                              dataFolder,
                                              [&](qsizetype done, qsizetype total) {
                                                  control.report(done, total);
                                                  // The progress report doubles as the place where a
                                                  // cancellation reaches the scan.
                                                  return control.cancelled();
                                              },
                                              {},
                                              scan::residueKeeper()});
        },
        [this, result] { ProposerModele_Done(std::move(*result)); });
}

// Repeats the save dialog until a place is accepted or the user cancels, which gives nothing.
// `modelPath` is the model the proposal was really made from, empty when there was none.
MaybeItem ProposeWindow::askWhereToSaveModel(const QString& iniPath, const QString& modelPath)
{
    GuiDialogs& dialogs = m_host.dialogs();
    QWidget* window = m_host.hostWindow();
    // Beside the current model when there is one, else among the user's documents.
    const QString modelText = m_host.modelFileField();
    const MaybeItem modelItem =
        modelText.trimmed().isEmpty() ? MaybeItem() : GetFitemAbsPath(modelText, false);
    const QString currentModel = modelItem ? modelItem->fsPath() : QString();
    const QString modelFolder =
        currentModel.isEmpty() ? QString() : QFileInfo(currentModel).absolutePath();
    // An empty modelFolder is not a directory either, so a blank field leads to the documents
    // folder, and a missing one of those to the home folder.
    QString folder =
        QFileInfo(modelFolder).isDir() ? modelFolder : m_host.desktop().documentsFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    QString name = Localisation::Txt_ProposerNomFichier();
    // The .ini files first, so that the dialog keeps the name's ".ini".
    const QString filter = Localisation::Txt_ProposerFiltre() + u";;"_s + dialogFilter(TextPlain());
    for (;;) {
        const MaybeItem initial = itemAtPath(QDir(folder).filePath(name));
        const MaybeItem target =
            dialogs.MyDialogSave(*initial, Localisation::Txt_ProposerEnregistrer(), filter, window);
        if (!target)
            return target;
        // The place is checked against the scenery file and the model used, or, when none was
        // used, the one the field names now.
        const QString refusal = proposalSaveRefusal(target->fsPath(), iniPath,
                                                    modelPath.isEmpty() ? currentModel : modelPath);
        // A refused place is said before any question of replacing; the dialog then opens again
        // where it was, with the name typed.
        if (!refusal.isEmpty()) {
            dialogs.notify(refusal, IconCaution, window);
            name = QFileInfo(target->fsPath()).fileName();
            continue;
        }
        // A file that does not exist yet is accepted without a question.
        if (!QFileInfo::exists(target->fsPath())
            || dialogs.confirm(FillPlaceholders(Localisation::Txt_ProposerRemplacer(),
                                                {QDir::toNativeSeparators(target->fsPath())}),
                               Localisation::Btn_Remplacer(), Localisation::Btn_Annuler(),
                               IconCaution, window))
            return target;
        // After a refused replacement the dialog opens in the folder just chosen, whereas a
        // refused place above changes only the name.
        folder = QFileInfo(target->fsPath()).absolutePath();
        name = QFileInfo(target->fsPath()).fileName();
    }
}

// Runs once the reading has ended, stopped or not. Each way out sets the program idle again, the
// early ones without touching an earlier m_proposed.
void ProposeWindow::ProposerModele_Done(ProposalScan scanned)
{
    IdleFlag& idle = m_host.idle();
    GuiDialogs& dialogs = m_host.dialogs();
    QWidget* window = m_host.hostWindow();
    {
        // Confined to this block: EnregistrerModelePropose, called after it, returns at once if
        // work is still marked or the program isn't idle.
        const IdleFlag::Work work(idle);
        if (!scanned.scan.install) {
            // Stopped, or a file that cannot be used.
            if (const QString refusal =
                    scanned.scan.refusal(Localisation::Txt_ProposerIniIlisible());
                !refusal.isEmpty())
                dialogs.notify(refusal, IconCaution, window);
            return idle.setIdle(true);
        }
        // A model that cannot be read is left out only if the user says so.
        std::optional<QString> model;
        QString modelPath;
        // Text and path are set together. If the user continues without an unreadable model both
        // stay empty, and the proposal is made from the install alone.
        if (scanned.model && scanned.model->why.isEmpty()) {
            model = scanned.model->text;
            modelPath = scanned.model->stamp.path;
        } else if (scanned.model
                   && !dialogs.confirm(FillPlaceholders(Localisation::Txt_ProposerModeleIlisible(),
                                                        {scanned.model->why}),
                                       Localisation::Btn_Cont(), Localisation::Btn_Annuler(),
                                       IconCaution, window)) {
            return idle.setIdle(true);
        }
        const scan::Install& install = *scanned.scan.install;
        scan::Proposal proposal = scan::proposeFor(install, model);
        // Added before the warnings are counted, so that the count kept in m_proposed and the one
        // in the summary match the list shown.
        proposal.warnings << scan::neededLibraryWarnings(install);
        // Kept beyond this call, so the report's button can offer the save again after a cancelled
        // dialog.
        m_proposed = ProposedModel{proposal.model, install.iniPath, modelPath,
                                   proposal.packs.size(), proposal.warnings.size()};
        // The report first: it stays, whatever the save dialog's answer.
        showProposalReport(FillPlaceholders(Localisation::Txt_ProposerNonEnregistre(),
                                            {QString::number(proposal.packs.size()),
                                             QString::number(proposal.warnings.size())},
                                            dialogs),
                           proposal.warnings, scan::reportRows(install.iniText, proposal));
    }
    idle.setIdle(true);
    EnregistrerModelePropose();
}

// Called straight after a proposal and by the report's button. A cancelled dialog or a failed
// write keeps m_proposed, so the user can try again; success clears it, and a further call does
// nothing.
void ProposeWindow::EnregistrerModelePropose()
{
    IdleFlag& idle = m_host.idle();
    if (!m_proposed || !idle.isIdle() || idle.atWork())
        return;
    {
        const IdleFlag::Work work(idle);
        GuiDialogs& dialogs = m_host.dialogs();
        ReportWindow* report = m_report.window();
        // A reference into m_proposed, so the reset must wait until the summary has been made.
        const ProposedModel& proposed = *m_proposed;
        const MaybeItem target = askWhereToSaveModel(proposed.iniPath, proposed.modelPath);
        if (!target) {
            // The report stays in sight, its "Enregistrer le modèle…" ready.
            if (report)
                report->raise();
            return;
        }
        const QString path = AbsPath_f(*target, false);
        if (!writeWholeFile(target->fsPath(), proposed.text.toUtf8())) {
            dialogs.notify(
                FillPlaceholders(Localisation::Txt_ProposerEcritureImposs(), {path}, dialogs),
                IconCaution, m_host.hostWindow());
            return;
        }
        // Set only once the file is written, so that the host is not pointed at a model that
        // failed to save.
        m_host.setModelFile(path);
        QString summary = FillPlaceholders(
            Localisation::Txt_ProposerRapport(),
            {QString::number(proposed.packs), QString::number(proposed.warnings), path}, dialogs);
        if (!proposed.modelPath.isEmpty())
            summary += u' '
                       + FillPlaceholders(Localisation::Txt_ProposerDapresModele(),
                                          {proposed.modelPath}, dialogs);
        if (report) {
            report->setSummary(summary);
            // The proposal is about to be cleared, so the button would have nothing left to save.
            if (auto* save = report->findChild<QPushButton*>(u"BtnEnregistrerModele"_s))
                save->setEnabled(false);
        }
        m_proposed.reset();
    }
    // The run shows what moves, in the "Différences" view, before anything is saved.
    m_host.runShowingDifferences();
}

// The report window may be one already used, so its buttons are looked up by object name and added
// only when missing. Connecting them at each call would run their slots several times per click.
void ProposeWindow::showProposalReport(const QString& summary, const QStringList& warnings,
                                       QList<scan::ReportRow> rows)
{
    ReportWindow* report =
        m_report.open(m_host.hostWindow(), this, m_host.desktop().availableScreenArea());
    auto* save = report->findChild<QPushButton*>(u"BtnEnregistrerModele"_s);
    if (!save) {
        save = report->addAction(Localisation::Txt_ProposerEnregistrerBouton(),
                                 u"BtnEnregistrerModele"_s);
        connect(save, &QPushButton::clicked, this, &ProposeWindow::EnregistrerModelePropose);
    }
    if (!report->findChild<QPushButton*>(u"BtnVoirSurCarte"_s)) {
        connect(report->addAction(Localisation::Btn_VoirSurCarte(), u"BtnVoirSurCarte"_s),
                &QPushButton::clicked, this, &ProposeWindow::VoirSurCarte);
    }
    // A save made from an earlier proposal may have left it disabled.
    save->setEnabled(true);
    // The report is given as the parent of the new table model, which therefore doesn't outlive
    // it.
    report->showReport(summary, warnings, proposalTable(std::move(rows), report),
                       proposalTableWidths());
    report->show();
    report->raise();
}

// Beeps when there is no report window or no row selected in it.
void ProposeWindow::VoirSurCarte()
{
    const ReportWindow* report = m_report.window();
    const std::optional<QString> pack =
        report ? report->selectedCell(ProposalPackColumn) : std::nullopt;
    if (!pack)
        return m_host.dialogs().beep();
    // Passes the whole line of the pack, which may be switched on or off differently from the line
    // in the file.
    m_host.showOnMap(*pack);
}

} // namespace kv
