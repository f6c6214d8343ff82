// "Vérifier les bibliothèques": every name of every DSF resolved on a worker thread, the report,
// and the disabled libraries that mend something switched on in the text shown.
#include "winmain.h"

#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "core/userio/worker.h"
#include "mainwindow/reportwindow.h"
#include "scan/libcheck/findings.h"
#include "scan/libcheck/residue.h"
#include "utilities/dialogs.h"
#include "utilities/fncts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace kv {
namespace {

} // namespace

// Starts a check: the inputs are gathered here, the worker fills a shared LibraryScan, and
// VerifierBibliotheques_Done turns it into the report once the worker is finished.
void WinMain::ActVerifierBibliotheques()
{
    // A request made while another task runs is dropped without a message.
    if (!m_idle.isIdle() || m_idle.atWork())
        return;
    // Widgets may only be read on the GUI thread, so the worker gets copies of these values.
    const QString iniField = TextFieldSpack->text();
    const QString dataFolder = Fncts::DossAppData ? Fncts::DossAppData->fsPath() : QString();
    // What X-Plane would load once the text shown is saved, when the window holds one.
    const std::optional<QString> shown = heldSceneryText();
    // The window stays busy until VerifierBibliotheques_Done sets it idle again; a path there that
    // skipped this would block later checks.
    m_idle.setIdle(false);
    QProgressDialog* progress = showScanProgress(
        u"ProgressVerifier"_s, Localisation::Txt_VerifTitre(), Localisation::Txt_VerifLecture);
    // Both lambdas share ownership, so the result outlives this function, which returns while the
    // worker may still be running.
    auto result = std::make_shared<LibraryScan>();
    result->ofShownText = shown.has_value();
    m_scanWorker->start(
        [=](const Worker::Control& control) {
            const auto progress = [&](qsizetype done, qsizetype total) {
                control.report(done, total);
                return control.cancelled();
            };
            result->scan =
                scan::scanInstall({iniField, dataFolder, progress, shown, scan::residueKeeper()});
            // Without an install there is nothing to resolve: check stays empty and
            // VerifierBibliotheques_Done ends early.
            if (result->scan.install)
                result->check =
                    scan::checkLibraries(*result->scan.install,
                                         [&](qsizetype, qsizetype) { return control.cancelled(); });
        },
        [this, progress, result] {
            progress->hide();
            progress->deleteLater();
            VerifierBibliotheques_Done(std::move(*result));
        });
}

void WinMain::VerifierBibliotheques_Done(LibraryScan scanned)
{
    // The last report and the list behind its button stay as they were on this path. Without a
    // reason in `why`, it ends without a notice.
    if (!scanned.scan.install || !scanned.check) {
        if (!scanned.scan.why.isEmpty()) {
            const IdleFlag::Work work(m_idle);
            m_dialogs.notify(
                FillPlaceholders(Localisation::Cli_CheckIlisible(), {scanned.scan.why}),
                IconCaution, this);
        }
        return m_idle.setIdle(true);
    }
    const scan::LibraryCheck& check = *scanned.check;
    // Rebuilt on each check, so the button acts on the latest result. The lines themselves are
    // kept, not their indexes, because the button looks for them later in a text that may have
    // been edited.
    m_neededLibraries.clear();
    for (const scan::NeededLibrary& library : scan::neededLibraries(check))
        m_neededLibraries << check.lines.at(library.entry);
    m_checkedIniText = scanned.scan.install->iniText;

    ReportWindow* report = reportWindow(m_checkReport, u"WinRapportBibliotheques"_s,
                                        Localisation::Txt_VerifTitre(), m_checkReportPlace);
    QStringList statuses;
    // The loop relies on the statuses running from 0 without gaps and on Unverified being the
    // last; one added after it would be missing from the filter.
    for (int s = 0; s <= int(scan::RefStatus::Unverified); ++s)
        statuses << scan::refStatusName(scan::RefStatus(s));
    report->setChoiceFilter(2, Localisation::Txt_VerifTousStatuts(), statuses);
    // Looked up by object name so that the button is created and connected once per window; a
    // second connection would run the slot twice per click.
    auto* enable = report->findChild<QPushButton*>(u"BtnActiverBibliotheques"_s);
    if (!enable) {
        enable = report->addAction(Localisation::Txt_VerifActiver(), u"BtnActiverBibliotheques"_s);
        connect(enable, &QPushButton::clicked, this, &WinMain::ActiverBibliothequesNecessaires);
    }
    enable->setEnabled(!m_neededLibraries.isEmpty());
    enable->setText(m_neededLibraries.isEmpty() ? Localisation::Txt_VerifRienAActiverBouton()
                                                : Localisation::Txt_VerifActiver());
    QStringList warnings = scanned.scan.install->warnings + check.warnings;
    if (!check.unusedLibraries.isEmpty())
        warnings << Localisation::Cli_CheckInutilisees() + u' '
                        + check.unusedLibraries.join(u", "_s);
    QString summary = scan::checkSummary(check, scanned.scan.install->packs.size());
    if (scanned.ofShownText)
        summary = Localisation::Txt_VerifTexteAffiche() + u' ' + summary;
    report->showReport(summary, warnings, checkTable(check, report), checkTableWidths());
    report->show();
    report->raise();
    m_idle.setIdle(true);
}

// Chooses the text to work on: a run's result if there is one, else the source. An empty or error
// text in TextDestSpack counts as no run.
View WinMain::heldView() const
{
    const bool ran = !texts.TextDestSpack.isEmpty() && !isErrorText(texts.TextDestSpack);
    return ran ? View::After : View::Before;
}

std::optional<QString> WinMain::heldSceneryText() const
{
    const View view = heldView();
    const QString& held = view == View::After ? texts.TextDestSpack : texts.TextSrcSpack;
    if (held.isEmpty() || isErrorText(held))
        return std::nullopt;
    // The view on screen may hold edits that reach `texts` only when the view changes, so it is
    // read from the widget. With After held but the differences shown, the stored text is used.
    return viewOfRow(PopMenuAff->currentIndex()) == view ? textAreaText() : held;
}

// Enables the lines kept by the last check in the held view, then checks again if the report is
// still visible.
void WinMain::ActiverBibliothequesNecessaires()
{
    if (!m_idle.isIdle() || m_idle.atWork()) {
        m_dialogs.beep();
        return;
    }
    {
        // In "Spack Après" after a run; else in "Spack Avant", the file as the check read it.
        const View view = heldView();
        if (view == View::Before && texts.TextSrcSpack.isEmpty())
            texts.TextSrcSpack = m_checkedIniText;
        if (PopMenuAff->currentIndex() != int(view))
            PopMenuAff->setCurrentIndex(int(view));
        const std::optional<ToggleResult> result = enableLines(textAreaText(), m_neededLibraries);
        // Taken only after the row has changed, because PopMenuAff_SelectionChanged puts the row
        // back while work is under way. It ends with this block, before the new check, which would
        // otherwise refuse to start.
        const IdleFlag::Work work(m_idle);
        if (!result) {
            m_dialogs.notify(Localisation::Txt_VerifRienAActiver(), IconNote, this);
            return;
        }
        // Updates the stored text, its colour offsets and the document together; the notice then
        // gives the number of prefixes replaced, so three edits show as 3.
        applyToggle(*result);
        m_dialogs.notify(
            FillPlaceholders(Localisation::Txt_VerifActivees(),
                             {QString::number(result->edits.size()), PopMenuAff->currentText()}),
            IconNote, this);
    }
    // The report follows the text: the rows just mended go.
    if (m_checkReport && m_checkReport->isVisible())
        ActVerifierBibliotheques();
}

} // namespace kv
