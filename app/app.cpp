/*
 * Sets up the application object, builds the menu bar and creates the windows. createWindows
 * stores the services and makes the main window, so it must run before openMainWindow, the help or
 * the tool window. Menu actions pass through guarded() and then reach either the main window,
 * through the table in fileMenuItems(), or the focused text control. The windows' signals come
 * back here to open the help, show or close the tool window and quit. The idle flag and the
 * program state are shared with the windows through context().
 */
#include "app.h"

#include "filemenu.h"
#include "winaide.h"

#include "kvversion.h"

#include "core/text/localisation.h"
#include "mainwindow/winmain.h"
#include "replacetool/winspeca.h"
#include "utilities/dialogs.h"
#include "utilities/windowcheck.h"

#include <QAction>
#include <QIcon>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace kv {
namespace {

// The platform's standard editing commands, on whichever text control has the focus.
void editFocused(const char* command)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return;
    // Qt's own clear() slot empties the whole control, so this command is carried out apart and
    // never reaches the call by name below.
    if (qstrcmp(command, "clear") == 0) {
        if (auto* line = qobject_cast<QLineEdit*>(focus))
            line->del();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
            plain->textCursor().removeSelectedText();
        else if (auto* rich = qobject_cast<QTextEdit*>(focus))
            rich->textCursor().removeSelectedText();
        return;
    }
    // The other commands are slots that these three classes have under the same names, so one call
    // by name serves them all; other widgets are left alone.
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus)
        || qobject_cast<QTextEdit*>(focus))
        QMetaObject::invokeMethod(focus, command);
}

} // namespace

QString App::ShortVersion()
{
    return QString::fromLatin1(build::Version);
}

App::App(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(u"Kestrolvandium"_s);
    setApplicationVersion(ShortVersion());
    setWindowIcon(QIcon(u":/icons/kestrolvandium.svg"_s));
    // Wayland desktops find the icon and the name through the installed desktop file.
    setDesktopFileName(QString::fromLatin1(build::AppId));
    // The program speaks French whatever the system's language, Qt's own dialogs and menus too.
    if (m_qtFrench.load(QLocale(QLocale::French), u"qtbase"_s, u"_"_s,
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&m_qtFrench);
    // A disabled action ignores its shortcut too, so refreshing the items at each change keeps
    // Ctrl+S and the like in step even if the menu is not opened.
    connect(&m_idle, &IdleFlag::idleChanged, this, &App::Event_MenuBarSelected);
}

App::~App()
{
    // Widgets must be gone before the QApplication base is. If the main window has deleted the
    // menu bar it took, the QPointer is null by now and the delete does nothing.
    destroyWindows();
    delete m_menuBar;
}

WindowContext App::context()
{
    // Both pointers are dereferenced here, so createWindows must have set them.
    return {*m_dialogs, *m_desktop, m_idle, m_state};
}

WinMain& App::createWindows(GuiDialogs& dialogs, Desktop& desktop)
{
    // The old windows go before the state they worked on is reset. A menu bar deleted with the
    // main window is built again by MenuBar1() below.
    destroyWindows();
    m_dialogs = &dialogs;
    m_desktop = &desktop;
    m_state = {};
    // The program starts as busy, so a menu bar built for the new window has its File items
    // disabled.
    m_idle.setIdleQuietly(false);

    m_winMain = std::make_unique<WinMain>(context(), MenuBar1());
    WinMain* main = m_winMain.get();
    // The keys are read from the titles in the window's menu bar, so the window must have its bar
    // by now.
    addMenuKeys(*main);
    connect(main, &WinMain::helpRequested, this, &App::showHelp);
    connect(main, &WinMain::toolWindowRequested, this, &App::setToolWindowOpen);
    return *main;
}

void App::openMainWindow()
{
    m_winMain->show();
    m_winMain->Event_Opening();
}

void App::destroyWindows()
{
    // The tool window shows the menus that the main window's menu bar owns: it goes first.
    m_winSpecA.reset();
    m_winMain.reset();
}

WinSpecA& App::toolWindowCreated()
{
    // The same tool window serves until destroyWindows(), so the connections below are made once
    // for each.
    if (m_winSpecA)
        return *m_winSpecA;
    // These are the object names given in buildMenuBar; a name changed in one place alone would
    // put a null in this list.
    const QList<QMenu*> menus = {MenuBar1()->findChild<QMenu*>(u"FileMenu"_s),
                                 MenuBar1()->findChild<QMenu*>(u"EditMenu"_s)};
    m_winSpecA = std::make_unique<WinSpecA>(context(), menus, m_winMain.get());
    WinSpecA* tool = m_winSpecA.get();
    addMenuKeys(*tool);
    WinMain* main = m_winMain.get();
    // The toggle follows the tool's own signals, so it stays right however the tool is opened or
    // closed. With main as context object, the connections end when the main window goes.
    connect(tool, &WinSpecA::opened, main, [main] { main->setSpecAToggle(true); });
    connect(tool, &WinSpecA::closed, main, [main] { main->setSpecAToggle(false); });
    connect(tool, &WinSpecA::quitHandedOver, main, &WinMain::startQuitTimer);
    connect(tool, &WinSpecA::quitRequested, this, &QCoreApplication::quit);
    return *tool;
}

void App::setToolWindowOpen(bool open)
{
    // Closing a tool that was never created, or is hidden, does nothing and creates nothing.
    if (!open) {
        // A close the tool refuses (a run under way) leaves the toggle on.
        if (m_winSpecA && m_winSpecA->isVisible() && !m_winSpecA->close())
            m_winMain->setSpecAToggle(true);
        return;
    }
    WinSpecA& tool = toolWindowCreated();
    // The opening runs for a hidden tool, before it is shown; asking again for a visible one just
    // brings it to the front.
    if (!tool.isVisible()) {
        tool.Event_Opening();
        tool.show();
    }
    tool.raise();
    tool.activateWindow();
}

void App::showHelp()
{
    // showModal() blocks until the help is closed, so a local object is enough. It gets no parent
    // and so does not centre itself: with the frame's centre at (960, 540) and a 400 by 480
    // window, whose centre is (199, 239), it goes to (761, 301).
    WinAide aide(*m_dialogs, m_idle);
    aide.move(m_winMain->frameGeometry().center() - aide.rect().center());
    aide.showModal();
}

void App::addMenuKeys(QMainWindow& window)
{
    // The shortcut is a child of the window and goes with it. The bar is read when the key is
    // pressed, hence the check of the index at that moment.
    const auto opener = [&window](const QKeySequence& keys, int menu) {
        auto* shortcut = new QShortcut(keys, &window);
        connect(shortcut, &QShortcut::activated, &window, [&window, menu] {
            QMenuBar* bar = window.menuBar();
            if (menu < bar->actions().size())
                bar->setActiveAction(bar->actions().at(menu));
        });
    };
    // F10 opens the first menu, as on Windows and in the Linux desktops.
    opener(QKeySequence(Qt::Key_F10), 0);
    // A title whose access key is an accented letter ("&Édition") opens with the plain letter too
    // (Alt+E): no keyboard layout gives "É" without Shift or a dead key.
    const QList<QAction*> menus = window.menuBar()->actions();
    for (int i = 0; i < menus.size(); ++i) {
        const QString title = menus.at(i)->text();
        const qsizetype marker = title.indexOf(u'&');
        if (marker < 0 || marker + 1 >= title.size())
            continue;
        const QChar key = title.at(marker + 1);
        // For "&Édition" the key É decomposes into E and a combining accent; E differs from É and
        // is a letter, so Alt+E is added. For "&Fichier" the F has no decomposition, the string is
        // empty and the bar's own Alt+F is enough.
        const QString plain = key.decomposition();
        if (!plain.isEmpty() && plain.at(0) != key && plain.at(0).isLetter())
            opener(QKeySequence(Qt::ALT | Qt::Key(plain.at(0).toUpper().unicode())), i);
    }
}

QMenuBar* App::MenuBar1()
{
    if (!m_menuBar)
        buildMenuBar();
    return m_menuBar;
}

QAction* App::menuItem(const QString& name)
{
    // The search goes down through the menus, whose actions are their children. Asking for an item
    // builds the menu bar if there is none.
    return MenuBar1()->findChild<QAction*>(name);
}

QAction* App::addItem(QMenu* menu, const QString& name, const QString& text,
                      const QString& shortcut)
{
    QAction* item = menu->addAction(text);
    // menuItem() finds the action by this name, so names must be unique within the bar.
    item->setObjectName(name);
    if (!shortcut.isEmpty())
        item->setShortcut(QKeySequence(shortcut));
    return item;
}

void App::buildMenuBar()
{
    // Set before the items are made, because the refresh at the end comes back through MenuBar1()
    // and would otherwise start a second build.
    m_menuBar = new QMenuBar;
    m_menuBar->setObjectName(u"MenuBar1"_s);

    // The access keys (Alt+F, Alt+E) are markers in the titles, not words of them.
    QMenu* file = m_menuBar->addMenu(u'&' + Localisation::Menu_Fichier());
    file->setObjectName(u"FileMenu"_s);
    // Items are only triggered while enabled, that is while the program is idle, and never while a
    // dialog of a work waits; the menu never reveals, whatever keys are held.
    for (const FileMenuItem& entry : fileMenuItems()) {
        QAction* item = addItem(file, entry.name, entry.text({}), entry.shortcut);
        connect(item, &QAction::triggered, this, guarded([this, run = entry.run] {
                    if (m_winMain)
                        run(*m_winMain);
                }));
    }
    file->addSeparator()->setObjectName(u"UntitledSeparator"_s);
    QAction* quit = addItem(file, u"FileQuit"_s, u"E&xit"_s, QString());
    quit->setMenuRole(QAction::QuitRole);
    // Queued, so that the windows are closed from the event loop once the menu's handler has
    // returned.
    connect(quit, &QAction::triggered, this, guarded([this] {
                QMetaObject::invokeMethod(this, &QCoreApplication::quit, Qt::QueuedConnection);
            }));
    connect(file, &QMenu::aboutToShow, this, &App::Event_MenuBarSelected);

    QMenu* edit = m_menuBar->addMenu(u'&' + Localisation::Menu_Edit());
    edit->setObjectName(u"EditMenu"_s);
    struct EditItem
    {
        QString name;
        QString text;
        QString shortcut;
        const char* command;
    };
    const EditItem editItems[] = {
        {u"EditUndo"_s, u"&Undo"_s, u"Ctrl+Z"_s, "undo"},
        {u"EditCut"_s, Localisation::Menu_EditCut(), u"Ctrl+X"_s, "cut"},
        {u"EditCopy"_s, Localisation::Menu_EditCopy(), u"Ctrl+C"_s, "copy"},
        {u"EditPaste"_s, Localisation::Menu_EditPaste(), u"Ctrl+V"_s, "paste"},
        {u"EditClear"_s, Localisation::Menu_EditClear(), QString(), "clear"},
        {u"EditSelectAll"_s, Localisation::Menu_EditSelectAll(), u"Ctrl+A"_s, "selectAll"},
    };
    for (const EditItem& item : editItems) {
        QAction* action = addItem(edit, item.name, item.text, item.shortcut);
        // The pointer is copied because the table is local to this method, while the string
        // literal it points to lasts as long as the program.
        const char* command = item.command;
        connect(action, &QAction::triggered, this, guarded([command] { editFocused(command); }));
        if (item.name == u"EditUndo")
            edit->addSeparator()->setObjectName(u"UntitledSeparator0"_s);
    }
    Event_MenuBarSelected();
}

void App::Event_MenuBarSelected()
{
    // Edit items and the quit item are not in this table, so they stay enabled while the program
    // is busy.
    for (const FileMenuItem& entry : fileMenuItems()) {
        if (QAction* item = menuItem(entry.name))
            item->setEnabled(m_idle.isIdle());
    }
}

bool App::event(QEvent* event)
{
    // A quit (the menu's, or the system's) closes the windows from inside this event.
    if (event->type() != QEvent::Quit)
        return QApplication::event(event);
    // The old value is put back, not simply false: a window may refuse to close and cancel the
    // quit, and a Quit event handled inside another must leave the flag on for the outer one.
    const bool wasQuitting = m_state.appQuitting;
    m_state.appQuitting = true;
    const bool handled = QApplication::event(event);
    m_state.appQuitting = wasQuitting;
    return handled;
}

std::function<void()> App::guarded(std::function<void()> handler)
{
    return unlessAtWork(
        m_idle,
        [this] {
            // Read when the beep is due, since the menu bar can be built before createWindows has
            // set the dialogs.
            if (m_dialogs)
                m_dialogs->beep();
        },
        std::move(handler));
}

qint16 App::Fnct_NbFenetrs() const
{
    return static_cast<qint16>(openWindows().size());
}

QWidget* App::Fnct_FenetrNo(qint16 i) const
{
    const QList<QWidget*> windows = openWindows();
    // Numbers start at 0, and one out of range gives null. The list is taken afresh at each call,
    // so a number may mean another window once one has opened or closed.
    return i >= 0 && i < windows.size() ? windows.at(i) : nullptr;
}

} // namespace kv
