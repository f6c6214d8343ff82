// Opening, closing and quitting of the "Spécial A" window.
#include "winspeca.h"

#include "utilities/desktop.h"
#include "utilities/dialogs.h"
#include "utilities/idleflag.h"

#include <QCloseEvent>

namespace kv {

void WinSpecA::Event_Opening()
{
    // The window's top-left corner (inside the frame) goes where the main window's is.
    const QPoint topLeft = m_placeOn ? m_placeOn->geometry().topLeft() : QPoint();
    const qint16 stored = m_state.WspecAheight;
    const int contentHeight =
        stored >= MinimumHeight && topLeft.y() + stored < m_desktop.mainScreenSize().height()
            ? stored
            : DesignSize.height();
    setGeometry(
        QRect(topLeft, QSize(width(), contentHeight + (height() - centralWidget()->height()))));
    Q_EMIT opened();
    restoreTable();
    FichOrg = GetFitemAbsPath(m_state.PathSpecA, true);
    FairePath();
}

bool WinSpecA::Event_CancelClosing(bool appQuitting)
{
    focusSink();
    if (appQuitting) {
        if (!m_state.DrapOkQuit) {
            // The main window saves first, then quits for good.
            Q_EMIT quitHandedOver();
            return true;
        }
        Q_EMIT closed();
        return false;
    }
    if (!m_idle.isIdle() || m_idle.atWork()) {
        m_dialogs.beep();
        return true;
    }
    Q_EMIT closed();
    FermFenetr();
    return false;
}

void WinSpecA::closeEvent(QCloseEvent* event)
{
    event->setAccepted(!Event_CancelClosing(m_state.appQuitting));
}

void WinSpecA::FermFenetr()
{
    m_state.WspecAheight = static_cast<qint16>(centralWidget()->height());
    FairePath();
    FaireTab();
}

void WinSpecA::PushButtQuit_Pressed()
{
    focusSink();
    FermFenetr();
    Q_EMIT quitRequested();
}

} // namespace kv
