/*
 * Checks the menu bar of the application and the life of its windows, with fake dialogs and a fake
 * desktop in place of real ones. The table from fileMenuItems is the reference for the file menu:
 * its entries are compared with the actions found by object name, so an entry added there is
 * picked up by the loops. Answers are queued in the fakes before an action is triggered, and the
 * recorder then tells which messages and beeps came out.
 */
#include "app/app.h"
#include "app/filemenu.h"
#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "mainwindow/winmain.h"
#include "replacetool/winspeca.h"
#include "support/fakedesktop.h"
#include "support/fakedialogs.h"
#include "support/fixtures.h"
#include "support/guiapp.h"
#include "utilities/fncts.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Opens a new main window for each test and closes it afterwards. The fakes are members, so they
// are still alive when TearDown deletes the window. The window pointer owns nothing, and it
// dangles once a test closes or recreates the windows.
class AppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Static, so a value left by an earlier test would carry over into this one.
        Fncts::DossAppData = std::nullopt;
        window = &test::openMainWindow(dialogs, desktop);
    }
    void TearDown() override { test::closeWindows(); }

    QMenu* fileMenu() const { return test::app().MenuBar1()->findChild<QMenu*>(u"FileMenu"_s); }
    QString field(const QString& name) const { return window->findChild<QLineEdit*>(name)->text(); }

    test::FakeDialogs dialogs;
    test::FakeDesktop desktop;
    WinMain* window = nullptr;
};

TEST_F(AppTest, everyItemOfTheTableIsInTheFileMenuInItsOrderWithItsTextAndShortcut)
{
    QStringList expected;
    for (const FileMenuItem& entry : fileMenuItems()) {
        expected << entry.name;
        QAction* item = test::menuItem(entry.name);
        ASSERT_NE(item, nullptr) << entry.name.toStdString();
        EXPECT_EQ(item->text(), entry.text({}));
        EXPECT_EQ(item->shortcut(), QKeySequence(entry.shortcut));
        EXPECT_TRUE(item->isEnabled()) << "the program is idle";
    }
    expected << u"UntitledSeparator"_s << u"FileQuit"_s;
    QStringList shown;
    for (const QAction* item : fileMenu()->actions())
        shown << item->objectName();
    EXPECT_EQ(shown, expected);
}

TEST_F(AppTest, noTwoItemsOfTheMenuBarShareAShortcut)
{
    QSet<QKeySequence> seen;
    int withShortcut = 0;
    for (const QMenu* menu : test::app().MenuBar1()->findChildren<QMenu*>()) {
        for (const QAction* item : menu->actions()) {
            // Items without a shortcut would otherwise all clash on the empty one.
            if (item->shortcut().isEmpty())
                continue;
            ++withShortcut;
            EXPECT_FALSE(seen.contains(item->shortcut()))
                << item->shortcut().toString().toStdString() << " on "
                << item->objectName().toStdString();
            seen.insert(item->shortcut());
        }
    }
    // Guards against a pass on nothing: with no menu found, the loops above would not compare a
    // single shortcut.
    EXPECT_GE(withShortcut, 8);
}

TEST_F(AppTest, eachItemRunsItsOwnHandlerOnTheMainWindow)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"a.ini"_s);
    test::writeFile(file, "I\n1000 Version\nSCENERY\n\n");
    // The items that read the packs on the worker, with no file to read: the answer comes once
    // the worker is done.
    const auto noIniField = [&] { window->findChild<QLineEdit*>(u"TextFieldSpack"_s)->clear(); };
    const auto saysOnceRead = [&](const QString& message) {
        // The message is captured by copy: the check runs long after this call, when the temporary
        // passed in is gone.
        return [&, message] {
            // Waits up to 15 seconds until the worker is done and a message is there; comparing
            // the whole list then also catches a second message.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return test::idle().isIdle() && !dialogs.recorder.messages().isEmpty(); },
                15'000));
            EXPECT_EQ(dialogs.recorder.messages(), QStringList{message});
        };
    };
    // The functions run later, in the loop below, so each case prepares its answers just before
    // its own item is triggered. The cases follow the order of the table, which the last
    // comparison checks.
    const struct
    {
        QString item;
        std::function<void()> prepare;
        std::function<void()> check;
    } cases[] = {
        {u"FichSelFichModel"_s, [&] { dialogs.loadAnswers << itemAtPath(file); },
         [&] { EXPECT_EQ(field(u"TextFieldMod1"_s), file); }},
        {u"FichSelArchivDoss"_s, [&] { dialogs.folderAnswers << itemAtPath(dir.path()); },
         [&] { EXPECT_EQ(field(u"TextFieldArchiv"_s), dir.path()); }},
        {u"FichSelFichSpack"_s, [&] { dialogs.loadAnswers << itemAtPath(file); },
         [&] { EXPECT_EQ(field(u"TextFieldSpack"_s), file); }},
        // The first question of a save, answered "Annuler".
        {u"FichSaveFile"_s, [&] { dialogs.recorder.answers = {DialogCancel}; },
         [&] {
             EXPECT_EQ(dialogs.recorder.messages(),
                       QStringList{Localisation::Txt_TxtAreaPasScenPack()});
         }},
        {u"FichProposerModele"_s, noIniField,
         saysOnceRead(FillPlaceholders(Localisation::Txt_ProposerIniIlisible(),
                                       {Localisation::Txt_RaisonSansChemin()}))},
        {u"FichVerifBibliotheques"_s, noIniField,
         saysOnceRead(FillPlaceholders(Localisation::Cli_CheckIlisible(),
                                       {Localisation::Txt_RaisonSansChemin()}))},
        {u"FichCarteDesPacks"_s, noIniField,
         saysOnceRead(FillPlaceholders(Localisation::Cli_CarteIlisible(),
                                       {Localisation::Txt_RaisonSansChemin()}))},
        // The archives chosen, then the file read on the worker.
        {u"FichInstallerPacks"_s,
         [&] {
             // An earlier case put a readable file in this field, so it is emptied again to get
             // the message about a missing path.
             noIniField();
             dialogs.loadManyAnswers << QList<FolderItem>{*itemAtPath(file)};
         },
         saysOnceRead(FillPlaceholders(Localisation::Cli_InstIniIllisible(),
                                       {Localisation::Txt_RaisonSansChemin()}))},
    };
    QStringList covered;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        dialogs.recorder.events.clear();
        c.prepare();
        test::menuItem(c.item)->trigger();
        c.check();
        covered << c.item;
    }
    // A new item of the table gets a case here.
    QStringList table;
    for (const FileMenuItem& entry : fileMenuItems())
        table << entry.name;
    EXPECT_EQ(covered, table);
}

TEST_F(AppTest, anItemTriggeredWhileAWorkWaitsOnlyBeeps)
{
    // Held until the end of the test, so the program counts as busy for every item.
    const IdleFlag::Work work(test::idle());
    dialogs.recorder.events.clear();
    for (const FileMenuItem& entry : fileMenuItems()) {
        test::menuItem(entry.name)->trigger();
        EXPECT_EQ(dialogs.recorder.beeps(), 1) << entry.name.toStdString();
        EXPECT_TRUE(dialogs.recorder.messages().isEmpty());
        dialogs.recorder.events.clear();
    }
    EXPECT_TRUE(dialogs.loads.isEmpty());
    EXPECT_TRUE(dialogs.folders.isEmpty());
}

TEST_F(AppTest, theApplicationOwnsItsWindowsAndDeletesThemWhenAskedOrRecreated)
{
    // A QPointer turns null when its object is deleted, which lets the test see a deletion without
    // touching freed memory.
    QPointer<WinMain> main = test::app().mainWindow();
    ASSERT_EQ(main.data(), window);
    EXPECT_EQ(test::toolWindow(), nullptr) << "made when first asked for";
    Q_EMIT window->toolWindowRequested(true);
    QPointer<WinSpecA> tool = test::toolWindow();
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->isVisible());
    Q_EMIT window->toolWindowRequested(false);
    EXPECT_FALSE(tool->isVisible());
    EXPECT_EQ(test::toolWindow(), tool.data()) << "closed, kept for the next opening";

    // New windows replace the old ones, whose menus then still work on the new main window.
    WinMain& second = test::createMainWindow(dialogs, desktop);
    EXPECT_TRUE(main.isNull());
    EXPECT_TRUE(tool.isNull());
    EXPECT_EQ(test::app().mainWindow(), &second);
    QTemporaryDir dir;
    dialogs.folderAnswers << itemAtPath(dir.path());
    // An item triggered while the program is busy only beeps, so the flag is set before the
    // trigger.
    test::idle().setIdle(true);
    test::menuItem(u"FichSelArchivDoss"_s)->trigger();
    EXPECT_EQ(second.findChild<QLineEdit*>(u"TextFieldArchiv"_s)->text(), dir.path());

    // The reference second dangles after closeWindows, so the check goes through a QPointer.
    // TearDown calls closeWindows again, which therefore has to work with no window left.
    QPointer<WinMain> last = &second;
    test::closeWindows();
    EXPECT_TRUE(last.isNull());
    EXPECT_EQ(test::app().mainWindow(), nullptr);
    EXPECT_EQ(test::toolWindow(), nullptr);
}

} // namespace
