// "Vérifier les bibliothèques": every name of every DSF resolved on a worker thread, the report,
// and the disabled libraries that mend something switched on in the text shown.
#include "checkwindow.h"

#include "core/reorder/textedit.h"
#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "core/userio/worker.h"
#include "features/checkwindow/checktable.h"
#include "features/reportwindow/featurehost.h"
#include "features/reportwindow/scanprogress.h"
#include "scan/install/installscan.h"
#include "scan/libcheck/findings.h"
#include "scan/libcheck/libcheck.h"
#include "scan/libcheck/residue.h"
#include "utilities/desktop.h"
#include "utilities/dialogs.h"
#include "utilities/idleflag.h"

#include <QPushButton>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace kv {

// Filled on the work's thread and handed to the window's thread once the work has ended, so the
// two never use it at the same time. `check` stays empty when the scan gave no install.
struct CheckWindow::LibraryScan
{
    scan::InstallScan scan;
    std::optional<scan::LibraryCheck> check;
    bool ofShownText = false; // resolved against the text shown, not the file
};

CheckWindow::CheckWindow(FeatureHost& host)
    : m_host(host), m_report(u"WinRapportBibliotheques"_s, Localisation::Txt_VerifTitre())
{
}

CheckWindow::~CheckWindow() = default;

// Does nothing, without a beep, while other work is under way. All that the work needs from the
// host is read here, on the window's thread, and captured by value; the work itself never touches
// the host.
void CheckWindow::ActVerifierBibliotheques()
{
    IdleFlag& idle = m_host.idle();
    if (!idle.isIdle() || idle.atWork())
        return;
    const QString iniField = m_host.iniField();
    const QString dataFolder = m_host.dataFolder();
    // What X-Plane would load once the text shown is saved, when the window holds one.
    const std::optional<QString> shown = m_host.heldSceneryText();
    // Both functions below hold this pointer, so what the work writes is what its end receives.
    auto result = std::make_shared<LibraryScan>();
    result->ofShownText = shown.has_value();
    m_host.scans().start(
        u"ProgressVerifier"_s, Localisation::Txt_VerifTitre(), Localisation::Txt_VerifLecture,
        [=](const Worker::Control& control) {
            // Returning true asks the scan to stop. The callback of checkLibraries further down
            // returns the same answer but reports no counts, so the progress shown follows the
            // reading only.
            const auto progress = [&](qsizetype done, qsizetype total) {
                control.report(done, total);
                return control.cancelled();
            };
            result->scan =
                scan::scanInstall({iniField, dataFolder, progress, shown, scan::residueKeeper()});
            if (result->scan.install)
                result->check =
                    scan::checkLibraries(*result->scan.install,
                                         [&](qsizetype, qsizetype) { return control.cancelled(); });
        },
        [this, result] { VerifierBibliotheques_Done(std::move(*result)); });
}

// Every way out sets the idle flag back to true; a new early return must do so too, or later
// commands would be refused as busy.
void CheckWindow::VerifierBibliotheques_Done(LibraryScan scanned)
{
    IdleFlag& idle = m_host.idle();
    // An empty refusal text means there is nothing to tell, and the scan ends without a message.
    if (!scanned.scan.install || !scanned.check) {
        // Stopped, or a file that cannot be used.
        if (const QString refusal = scanned.scan.refusal(Localisation::Cli_CheckIlisible());
            !refusal.isEmpty()) {
            const IdleFlag::Work work(idle);
            m_host.dialogs().notify(refusal, IconCaution, m_host.hostWindow());
        }
        return idle.setIdle(true);
    }
    const scan::LibraryCheck& check = *scanned.check;
    // The list is rebuilt at each check. `entry` is an index into check.lines, so the line's text
    // is stored, as the check itself is gone when this method returns.
    m_neededLibraries.clear();
    for (const scan::NeededLibrary& library : scan::neededLibraries(check))
        m_neededLibraries << check.lines.at(library.entry);
    m_checkedIniText = scanned.scan.install->iniText;

    ReportWindow* report =
        m_report.open(m_host.hostWindow(), this, m_host.desktop().availableScreenArea());
    QStringList statuses;
    // Relies on the statuses being numbered from 0 without gaps and on Unverified being the last;
    // a status added after it would be missing from the filter.
    for (int s = 0; s <= int(scan::RefStatus::Unverified); ++s)
        statuses << scan::refStatusName(scan::RefStatus(s));
    // 2 is the Status column of checktable.cpp (Pack 0, Action 1, Status 2) and must follow if the
    // columns move.
    report->setChoiceFilter(2, Localisation::Txt_VerifTousStatuts(), statuses);
    auto* enable = report->findChild<QPushButton*>(u"BtnActiverBibliotheques"_s);
    // The report may still carry its buttons from an earlier check. They are looked up by object
    // name and added only once, since a second connection would run the action twice per click.
    if (!enable) {
        enable = report->addAction(Localisation::Txt_VerifActiver(), u"BtnActiverBibliotheques"_s);
        connect(enable, &QPushButton::clicked, this, &CheckWindow::ActiverBibliothequesNecessaires);
    }
    if (!report->findChild<QPushButton*>(u"BtnVoirSurCarte"_s)) {
        connect(report->addAction(Localisation::Btn_VoirSurCarte(), u"BtnVoirSurCarte"_s),
                &QPushButton::clicked, this, &CheckWindow::VoirSurCarte);
    }
    // Set at each check, because the button may be left from a check with another outcome.
    enable->setEnabled(!m_neededLibraries.isEmpty());
    enable->setText(m_neededLibraries.isEmpty() ? Localisation::Txt_VerifRienAActiverBouton()
                                                : Localisation::Txt_VerifActiver());
    QStringList warnings = scanned.scan.install->warnings + check.warnings;
    if (!check.unusedLibraries.isEmpty())
        warnings << Localisation::Cli_CheckInutilisees() + u' '
                        + check.unusedLibraries.join(u", "_s);
    // The summary says so when the text shown was checked instead of the file.
    QString summary = scan::checkSummary(check, scanned.scan.install->packs.size());
    if (scanned.ofShownText)
        summary = Localisation::Txt_VerifTexteAffiche() + u' ' + summary;
    // The report is the model's parent and so owns it.
    report->showReport(summary, warnings, checkTable(check, report), checkTableWidths());
    report->show();
    report->raise();
    idle.setIdle(true);
}

// Uses the lines and the ini text kept by the last finished check, not a fresh scan. When
// enableLines has nothing to switch on, it says so and leaves both text and report alone.
void CheckWindow::ActiverBibliothequesNecessaires()
{
    IdleFlag& idle = m_host.idle();
    GuiDialogs& dialogs = m_host.dialogs();
    if (!idle.isIdle() || idle.atWork()) {
        dialogs.beep();
        return;
    }
    {
        // In "Spack Après" after a run; else in "Spack Avant", the file as the check read it.
        const QString shown = m_host.showHeldView(m_checkedIniText);
        // Works on the text that showHeldView returned, which can differ from the one the check
        // read.
        const std::optional<ToggleResult> result = enableLines(shown, m_neededLibraries);
        const IdleFlag::Work work(idle);
        if (!result) {
            dialogs.notify(Localisation::Txt_VerifRienAActiver(), IconNote, m_host.hostWindow());
            return;
        }
        // The text changes before the message, which counts the edits made and names the view that
        // holds them.
        m_host.applyToggle(*result);
        dialogs.notify(
            FillPlaceholders(Localisation::Txt_VerifActivees(),
                             {QString::number(result->edits.size()), m_host.shownViewName()}),
            IconNote, m_host.hostWindow());
    }
    // The report follows the text: the rows just mended go.
    if (m_report.window() && m_report.window()->isVisible())
        ActVerifierBibliotheques();
}

void CheckWindow::VoirSurCarte()
{
    // No report window and no selected row both end as an empty `pack`, answered by a beep.
    const ReportWindow* report = m_report.window();
    const std::optional<QString> pack =
        report ? report->selectedCell(CheckPackColumn) : std::nullopt;
    if (!pack)
        return m_host.dialogs().beep();
    m_host.showOnMap(*pack);
}

} // namespace kv
