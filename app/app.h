#pragma once

#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAction;
class QMenu;
class QMenuBar;

namespace kv {

// The application object: start-up, the menu bar, the enabling rule that switches every window
// between idle and busy, the window list, and the "Spécial A" state kept between its openings.
class App final : public QApplication
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(App)

public:
    static constexpr int MajorVersion = 1;
    static constexpr int MinorVersion = 0;
    static constexpr int BugVersion = 8;
    static constexpr int NonReleaseVersion = 0;
    static QString ShortVersion();

    App(int& argc, char** argv);
    ~App() override;

    static App* instance();

    // The menu bar, built once; the main window takes it as its own.
    QMenuBar* MenuBar1();
    // A menu item by its name ("FichSaveFile", "EditCopy", …), or null.
    QAction* menuItem(const QString& name);

    void setMainWindow(QWidget* window) { m_winMain = window; }
    void setToolWindow(QWidget* window) { m_winSpecA = window; }

    // Applies DrapMenu to the controls, the Run caption and the File items.
    void EnableMenuBoutons();
    // Sets DrapMenu, then applies it (the order every busy/idle switch keeps).
    static void setDrapMenu(bool idle);
    // The File items follow DrapMenu whenever the menu bar is about to be used.
    void Event_MenuBarSelected();

    // True while the application is asking its windows to close because it quits.
    bool isQuitting() const { return m_quitting; }
    static bool applicationQuitting()
    {
        const App* app = instance();
        return app && app->isQuitting();
    }

    // Open windows of the application, as the platform orders them.
    qint16 Fnct_NbFenetrs() const;
    QWidget* Fnct_FenetrNo(qint16 i) const;

    // "Spécial A" between its openings: element 0 of each column is its heading.
    QStringList TabSpecAorg;
    QStringList TabSpecAdest1;
    QStringList TabSpecAdest2;
    QString PathSpecA;
    qint16 WspecAheight = 0;
    bool DrapOkQuit = false;

protected:
    bool event(QEvent* event) override;

private:
    void buildMenuBar();
    QAction* addItem(QMenu* menu, const QString& name, const QString& text, const QString& shortcut);

    QPointer<QMenuBar> m_menuBar;
    QPointer<QWidget> m_winMain;
    QPointer<QWidget> m_winSpecA;
    bool m_quitting = false;
};

} // namespace kv
