#include "app.h"

#include "core/localisation.h"
#include "utilities/controlset.h"
#include "utilities/fncts.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace kv {
namespace {

const QStringList MainControlsBeforeRun = {
    u"TextFieldMod1"_s,  u"BtnSelFichModel"_s, u"TextFieldMod2"_s,  u"BtnOuvUrlModel"_s,
    u"ChBoxArchiv"_s,    u"TextFieldArchiv"_s, u"BtnSelArchivDoss"_s, u"LbSpack"_s,
    u"TextFieldSpack"_s, u"BtnSelFichSpack"_s,
};
const QStringList MainControlsAfterRun = {
    u"PopMenuAff"_s,      u"BtnAffDoss"_s,         u"BtnEnabDis"_s,     u"BtnSave"_s,
    u"TextAreaAff"_s,     u"BtnAide"_s,            u"TextFieldCherch"_s, u"PushButtInitCherch"_s,
    u"PushButtCherch"_s,  u"StaticTextVersion"_s,  u"SegButtSpecA"_s,
};
const QStringList ToolControls = {
    u"PushButtSource"_s, u"TextFieldOrg"_s, u"TextFieldDest1"_s, u"TextFieldDest2"_s, u"ListboxRR"_s,
    u"PushButtAdd"_s,    u"PushButtSupp"_s, u"PushButtQuit"_s,   u"PushButtTrait"_s,
};
const QStringList FileItemsFollowingDrapMenu = {
    u"FichSelFichModel"_s, u"FichSelArchivDoss"_s, u"FichSelFichSpack"_s, u"FichSaveFile"_s,
};

void enable(QWidget* window, const QStringList& names, bool enabled)
{
    for (const QString& name : names) {
        if (auto* control = window->findChild<QWidget*>(name))
            control->setEnabled(enabled);
    }
}

void enableMember(QWidget* window, const QString& family, int index, bool enabled)
{
    if (QWidget* control = controlMember(window, family, index))
        control->setEnabled(enabled);
}

// The platform's standard editing commands, on whichever text control has the focus.
void editFocused(const char* command)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return;
    if (qstrcmp(command, "clear") == 0) {
        if (auto* line = qobject_cast<QLineEdit*>(focus))
            line->del();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
            plain->textCursor().removeSelectedText();
        else if (auto* rich = qobject_cast<QTextEdit*>(focus))
            rich->textCursor().removeSelectedText();
        return;
    }
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus)
        || qobject_cast<QTextEdit*>(focus))
        QMetaObject::invokeMethod(focus, command);
}

} // namespace

QString App::ShortVersion()
{
    return u"%1.%2.%3"_s.arg(MajorVersion).arg(MinorVersion).arg(BugVersion);
}

App::App(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(u"Kestrolvandium"_s);
    setApplicationVersion(ShortVersion());
}

App::~App()
{
    delete m_menuBar;
}

App* App::instance()
{
    return qobject_cast<App*>(QCoreApplication::instance());
}

QMenuBar* App::MenuBar1()
{
    if (!m_menuBar)
        buildMenuBar();
    return m_menuBar;
}

QAction* App::menuItem(const QString& name)
{
    return MenuBar1()->findChild<QAction*>(name);
}

QAction* App::addItem(QMenu* menu, const QString& name, const QString& text, const QString& shortcut)
{
    QAction* item = menu->addAction(text);
    item->setObjectName(name);
    if (!shortcut.isEmpty())
        item->setShortcut(QKeySequence(shortcut));
    return item;
}

void App::buildMenuBar()
{
    m_menuBar = new QMenuBar;
    m_menuBar->setObjectName(u"MenuBar1"_s);

    QMenu* file = m_menuBar->addMenu(Localisation::Menu_Fichier());
    file->setObjectName(u"FileMenu"_s);
    addItem(file, u"FichSelFichModel"_s, Localisation::Menu_FichSelFichMod(), u"Ctrl+Shift+O"_s);
    addItem(file, u"FichSelArchivDoss"_s, Localisation::Menu_FichSelDossArchiv(), u"Ctrl+Alt+O"_s);
    addItem(file, u"FichSelFichSpack"_s, Localisation::Menu_FichSelFichScenPack(), u"Ctrl+O"_s);
    addItem(file, u"FichSaveFile"_s, Localisation::Btn_SauvFichier(), u"Ctrl+S"_s);
    file->addSeparator()->setObjectName(u"UntitledSeparator"_s);
    QAction* quit = addItem(file, u"FileQuit"_s, u"E&xit"_s, QString());
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, this, &QCoreApplication::quit, Qt::QueuedConnection);
    connect(file, &QMenu::aboutToShow, this, &App::Event_MenuBarSelected);

    QMenu* edit = m_menuBar->addMenu(Localisation::Menu_Edit());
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
        const char* command = item.command;
        connect(action, &QAction::triggered, this, [command] { editFocused(command); });
        if (item.name == u"EditUndo")
            edit->addSeparator()->setObjectName(u"UntitledSeparator0"_s);
    }
    Event_MenuBarSelected();
}

void App::Event_MenuBarSelected()
{
    for (const QString& name : FileItemsFollowingDrapMenu) {
        if (QAction* item = menuItem(name))
            item->setEnabled(Fncts::DrapMenu);
    }
}

void App::setDrapMenu(bool idle)
{
    Fncts::DrapMenu = idle;
    if (App* app = instance())
        app->EnableMenuBoutons();
}

void App::EnableMenuBoutons()
{
    const bool d = Fncts::DrapMenu;
    if (m_winMain) {
        enableMember(m_winMain, u"RdButtSrc"_s, 0, d);
        enableMember(m_winMain, u"RdButtSrc"_s, 1, d);
        enable(m_winMain, MainControlsBeforeRun, d);
        if (auto* run = m_winMain->findChild<QAbstractButton*>(u"BtnRun"_s))
            run->setText(d ? Localisation::Btn_Generer() : Localisation::Btn_Arreter());
        enable(m_winMain, MainControlsAfterRun, d);
        auto* toggle = m_winMain->findChild<QAbstractButton*>(u"SegButtSpecA"_s);
        if (toggle && toggle->isChecked() && m_winSpecA)
            enable(m_winSpecA, ToolControls, d);
    }
    Event_MenuBarSelected();
}

bool App::event(QEvent* event)
{
    // A quit (the menu's, or the system's) closes the windows from inside this event.
    if (event->type() != QEvent::Quit)
        return QApplication::event(event);
    const bool wasQuitting = m_quitting;
    m_quitting = true;
    const bool handled = QApplication::event(event);
    m_quitting = wasQuitting;
    return handled;
}

qint16 App::Fnct_NbFenetrs() const
{
    qint16 count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += widget->isWindow() && widget->isVisible() && !qobject_cast<QMenu*>(widget) ? 1 : 0;
    return count;
}

QWidget* App::Fnct_FenetrNo(qint16 i) const
{
    qint16 index = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isWindow() || !widget->isVisible() || qobject_cast<QMenu*>(widget))
            continue;
        if (index++ == i)
            return widget;
    }
    return nullptr;
}

} // namespace kv
