#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kv {

class UserIO;

// The help window: the program's name and the French explanation, closed only by its own button.
class WinAide final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WinAide)

public:
    explicit WinAide(UserIO& io, QWidget* parent = nullptr);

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
    bool m_drapMovableModal = false;
    bool m_drapMenuTemp = false;
};

} // namespace kv
