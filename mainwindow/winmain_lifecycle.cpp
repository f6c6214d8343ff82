// Opening and closing of the main window, and its small controls.
#include "winmain.h"

#include "core/text/localisation.h"
#include "features/installwindow/installfeature.h"
#include "prefs/prefsfolder.h"
#include "utilities/desktop.h"
#include "utilities/dialogs.h"
#include "utilities/fncts.h"
#include "utilities/idleflag.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kv {

// Takes the window from its first opening to the end of the program, and handles its small
// controls. Opening checks the screen and the preferences folder, then locks and loads the
// preferences before it declares the program ready. Closing takes two passes: the first saves,
// sets DrapOkQuit, refuses the close and starts TimerQuit; the timer then quits the application,
// and the close that comes with that quit is accepted. The mouse handlers turn the version label
// into a link, and the buttons pass requests on by signal or act through the desktop.
void WinMain::Event_Opening()
{
    m_state.DrapOkQuit = false;
    StaticTextVersion->setText(u"v."_s + QCoreApplication::applicationVersion());
    OnStxtVersion = false;

    const QSize screen = m_desktop.mainScreenSize();
    const QSize minimum = MinimumSize;
    QString failure;
    // Leaves 60 pixels for what surrounds the window: a screen 768 high accepts a minimum height
    // of up to 708. The folder is tried only when the screen is large enough.
    if (screen.width() - 60 < minimum.width() || screen.height() - 60 < minimum.height())
        failure = u"The screen size is too small."_s;
    else if (!DefDossAppDataPref(m_desktop))
        failure = u"Impossible to create the Preferences folder."_s;

    if (!failure.isEmpty()) {
        m_dialogs.ask({InternalErrorHead + PlatformEol + u' ' + PlatformEol + failure,
                       {},
                       Localisation::Btn_Quit(),
                       {},
                       {},
                       IconStop});
        // close() leads to Event_CancelClosing, which refuses while the program is not idle, so
        // the flag must be set first.
        m_idle.setIdleQuietly(true);
        Fncts::DossAppData = std::nullopt;
        close();
        return;
    }

    // The lock comes before loading, as it settles whether PrefsSauver may write later. What it
    // found is told only at the end, over a finished window.
    lockPrefs();
    PrefsCharger();
    m_install->removeLeftovers();
    InitVars(texts, true, true);
    // From here on closing saves the preferences; set any earlier, a close could overwrite the
    // file with fields not yet loaded.
    Fncts::AinitProg = true;
    m_idle.setIdle(true);
    MemPopMaff = PopMenuAff->currentIndex();
    // After setIdle, because a disabled text area cannot take the focus.
    TextAreaAff->setFocus();
    tellPrefsOfAnotherCopy();
}

// Returns true to keep the window open. The order of the tests matters: the two DrapOkQuit cases
// let the final close through before the idle test, which would refuse it.
bool WinMain::Event_CancelClosing(bool appQuitting)
{
    const bool okQuit = m_state.DrapOkQuit;
    if (okQuit && appQuitting) {
        endModelSource();
        return false;
    }
    if (okQuit) {
        m_dialogs.internalError(InternalErrorHead + PlatformEol
                                + u"The application should be quitting!"_s);
        return false;
    }
    if (appQuitting) {
        // Go back through a user close, which saves first.
        TimerQuit->start();
        return true;
    }
    if (!m_idle.isIdle() || m_idle.atWork()) {
        m_dialogs.beep();
        return true;
    }
    // The tool window stores its state before the preferences are written.
    if (SegButtSpecA->isChecked())
        Q_EMIT toolWindowRequested(false);
    if (Fncts::AinitProg)
        PrefsSauver();
    m_state.DrapOkQuit = true;
    // Keeps new work, such as ActProposerModele, from starting in the short wait before the quit.
    m_idle.setIdleQuietly(false);
    TimerQuit->start();
    return true;
}

void WinMain::closeEvent(QCloseEvent* event)
{
    event->setAccepted(!Event_CancelClosing(m_state.appQuitting));
}

// Serves both passes: with DrapOkQuit set it quits, otherwise it closes the window so that the
// preferences are saved first.
void WinMain::TimerQuit_Action()
{
    // A quit that arrives while a dialog waits is carried out once the work is done.
    if (m_idle.atWork()) {
        QTimer::singleShot(QuitRetryMs, this, &WinMain::TimerQuit_Action);
        return;
    }
    if (m_state.DrapOkQuit)
        QCoreApplication::quit();
    else
        close();
}

void WinMain::startQuitTimer()
{
    TimerQuit->start();
}

// Returning true swallows an event. Entering and leaving the label are only observed and still
// reach the base class.
bool WinMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == StaticTextVersion) {
        switch (event->type()) {
        case QEvent::Enter:
            StaticTextVersion_MouseEnter();
            break;
        case QEvent::Leave:
            StaticTextVersion_MouseExit();
            break;
        case QEvent::MouseButtonPress:
            return StaticTextVersion_MouseDown();
        case QEvent::MouseButtonRelease:
            StaticTextVersion_MouseUp(static_cast<QMouseEvent*>(event)->position().toPoint());
            return true;
        default:
            break;
        }
    }
    if (watched == TextAreaAff->viewport() && dropOnTextArea(event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void WinMain::StaticTextVersion_MouseEnter()
{
    if (StaticTextVersion->isEnabled())
        setCursor(Qt::PointingHandCursor);
}

void WinMain::StaticTextVersion_MouseExit()
{
    if (StaticTextVersion->isEnabled())
        setCursor(Qt::ArrowCursor);
}

bool WinMain::StaticTextVersion_MouseDown()
{
    OnStxtVersion = true;
    return true;
}

void WinMain::StaticTextVersion_MouseUp(QPoint position)
{
    // A release counts only after a press on the label; letting go outside it drops the click.
    if (!OnStxtVersion)
        return;
    OnStxtVersion = false;
    setCursor(Qt::ArrowCursor);
    const bool inside = position.x() >= 0 && position.x() <= StaticTextVersion->width()
                        && position.y() >= 0 && position.y() <= StaticTextVersion->height();
    if (inside)
        m_desktop.openWebUrl(VersionHistoryUrl);
}

void WinMain::BtnAide_Pressed()
{
    Q_EMIT helpRequested();
}

void WinMain::SegButtSpecA_Pressed()
{
    if (m_idle.atWork()) {
        // The button has already switched when this runs, so a refused click is undone by
        // switching back, with its signals blocked to avoid a second call.
        setSpecAToggle(!SegButtSpecA->isChecked());
        m_dialogs.beep();
        return;
    }
    Q_EMIT toolWindowRequested(SegButtSpecA->isChecked());
}

void WinMain::setSpecAToggle(bool on)
{
    // Follows the window: no request back.
    const QSignalBlocker quiet(SegButtSpecA);
    SegButtSpecA->setChecked(on);
}

void WinMain::BtnAffDoss_Pressed()
{
    QTextCursor cursor = TextAreaAff->textCursor();
    if (!cursor.hasSelection())
        SelLigneEnt(cursor.position(), textAreaText().size());
    // The cursor is fetched again, since the one above is a copy that does not see the line just
    // selected.
    const QString folderName =
        RetScenLigne(withLineFeeds(TextAreaAff->textCursor().selectedText()));
    if (folderName.isEmpty()) {
        m_dialogs.beep();
        return;
    }
    MaybeItem item;
    const MaybeItem spack = GetFitemAbsPath(TextFieldSpack->text(), false);
    if (PasNil_Existe_Alias(spack, false)) {
        // The pack folder is sought beside the file named in the field: for "Custom
        // Scenery/scenery_packs.ini" and the name "Foo" that is "Custom Scenery/Foo". If any step
        // fails, item stays empty and the beep follows.
        if (const MaybeItem customScenery = spack->parent())
            item = customScenery->child(folderName, true);
    }
    if (PasNil_Existe_Alias(item, false))
        RevealEltFinder(*item, m_desktop);
    else
        m_dialogs.beep();
}

} // namespace kv
