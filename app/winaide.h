#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kv {

class IdleFlag;
class UserIO;

// The help window: the program's name and the French explanation, closed only by its own button.
class WinAide final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WinAide)

public:
    // While the window is up the program is busy; the flag gets its old value back at the close.
    WinAide(UserIO& io, IdleFlag& idle, QWidget* parent = nullptr);

    // Shows the window application-modally and returns once its button has closed it.
    void showModal();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Event_Opening();
    void BoutonOk_Pressed();
    void FermeFentr();
    // Whether a close request may go through; refuses (with a beep) while the window is up.
    bool Event_CancelClosing();

    UserIO& m_io;
    IdleFlag& m_idle;
    bool m_drapMovableModal = false;
    bool m_drapMenuTemp = false;
};

} // namespace kv
