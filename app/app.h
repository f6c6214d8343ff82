#pragma once

#include "utilities/idleflag.h"
#include "utilities/programstate.h"

#include <QApplication>
#include <QPointer>
#include <QTranslator>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMainWindow;
class QMenuBar;

namespace kv {

class Desktop;
class GuiDialogs;
class WinMain;
class WinSpecA;

// The application object: it owns the menu bar, the program state, the busy/idle flag and the
// windows (main window, "Spécial A", help), and wires the windows together with their signals.
class App final : public QApplication
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(App)

public:
    // The program's version ("major.minor.patch"), from the build.
    static QString ShortVersion();

    App(int& argc, char** argv);
    ~App() override;

    // The menu bar, built when first asked for; the main window takes it as its own.
    QMenuBar* MenuBar1();
    // A menu item by its name ("FichSaveFile", "EditCopy", …), or null.
    QAction* menuItem(const QString& name);

    // Creates the main window over these services and wires it; the program state starts afresh.
    // The "Spécial A" window is created when first asked for, the help window each time.
    WinMain& createWindows(GuiDialogs& dialogs, Desktop& desktop);
    // Shows the main window and runs its opening.
    void openMainWindow();
    // Deletes the windows (at the end, and between the cases of a test).
    void destroyWindows();
    WinMain* mainWindow() const { return m_winMain.get(); }
    WinSpecA* toolWindow() const { return m_winSpecA.get(); }

    ProgramState& state() { return m_state; }
    IdleFlag& idleFlag() { return m_idle; }

    // The File items follow the busy/idle flag whenever the menu bar is about to be used.
    void Event_MenuBarSelected();

    // Open windows of the application, as the platform orders them.
    qint16 Fnct_NbFenetrs() const;
    QWidget* Fnct_FenetrNo(qint16 i) const;

protected:
    bool event(QEvent* event) override;

private:
    void buildMenuBar();
    // F10, and Alt with the plain letter of an accented access key, open the window's menus.
    static void addMenuKeys(QMainWindow& window);
    QAction* addItem(QMenu* menu, const QString& name, const QString& text,
                     const QString& shortcut);
    WindowContext context();
    void showHelp();
    void setToolWindowOpen(bool open);
    WinSpecA& toolWindowCreated();
    // A menu item's handler, refused with a beep while a work waits in a dialog.
    std::function<void()> guarded(std::function<void()> handler);

    QTranslator m_qtFrench;
    QPointer<QMenuBar> m_menuBar;
    IdleFlag m_idle;
    ProgramState m_state;
    GuiDialogs* m_dialogs = nullptr;
    Desktop* m_desktop = nullptr;
    std::unique_ptr<WinMain> m_winMain;
    std::unique_ptr<WinSpecA> m_winSpecA;
};

} // namespace kv
