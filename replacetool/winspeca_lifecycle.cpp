// Opening, closing and quitting of the "Spécial A" window.
#include "winspeca.h"

#include "app/app.h"
#include "mainwindow/winmain.h"
#include "utilities/desktop.h"
#include "utilities/dialogs.h"
#include "utilities/fncts.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kv {
namespace {

QAbstractButton* toggleOf(WinMain& main)
{
    return main.findChild<QAbstractButton*>(u"SegButtSpecA"_s);
}

} // namespace

void WinSpecA::Event_Opening()
{
    // The window's top-left corner (inside the frame) goes where the main window's is.
    const QPoint topLeft = m_main.geometry().topLeft();
    const App* app = App::instance();
    const qint16 stored = app ? app->WspecAheight : 0;
    const int contentHeight =
        stored >= MinimumHeight && topLeft.y() + stored < m_desktop.mainScreenSize().height()
            ? stored
            : DesignSize.height();
    setGeometry(QRect(topLeft, QSize(width(), contentHeight + (height() - centralWidget()->height()))));
    if (QAbstractButton* toggle = toggleOf(m_main); toggle && !toggle->isChecked())
        toggle->setChecked(true);
    restoreTable();
    FichOrg = GetFitemAbsPath(app ? app->PathSpecA : QString(), true);
    FairePath();
}

bool WinSpecA::Event_CancelClosing(bool appQuitting)
{
    focusSink();
    App* app = App::instance();
    QAbstractButton* toggle = toggleOf(m_main);
    if (appQuitting) {
        if (!(app && app->DrapOkQuit)) {
            // The main window saves first, then quits for good.
            if (auto* quit = m_main.findChild<QTimer*>(u"TimerQuit"_s))
                quit->start();
            return true;
        }
        if (toggle)
            toggle->setChecked(false);
        return false;
    }
    if (!Fncts::DrapMenu) {
        m_dialogs.beep();
        return true;
    }
    if (toggle)
        toggle->setChecked(false);
    FermFenetr();
    return false;
}

void WinSpecA::closeEvent(QCloseEvent* event)
{
    event->setAccepted(!Event_CancelClosing(App::applicationQuitting()));
}

void WinSpecA::FermFenetr()
{
    if (App* app = App::instance())
        app->WspecAheight = static_cast<qint16>(centralWidget()->height());
    FairePath();
    FaireTab();
}

void WinSpecA::PushButtQuit_Pressed()
{
    focusSink();
    FermFenetr();
    QCoreApplication::quit();
}

} // namespace kv
