// Quitting from the tool's "Quitter" runs the whole quit sequence, so it has a program of its own:
// nothing can run after the application has quit.
#include "core/files/prefsformat.h"
#include "mainwindow/winmain.h"
#include "prefs/prefsfolder.h"
#include "replacetool/winspeca.h"
#include "support/fakedesktop.h"
#include "support/fakedialogs.h"
#include "support/fixtures.h"
#include "support/guiapp.h"
#include "utilities/fncts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Sets the tool's state through its controls, lets the quit run in a real event loop, then reads
// the saved preferences from the disk.
TEST(SpecAQuit, quitterStoresTheToolsStateAndQuitsThroughTheMainWindow)
{
    test::FakeDialogs dialogs;
    test::FakeDesktop desktop;
    WinMain& main = test::openMainWindow(dialogs, desktop);
    ASSERT_TRUE(Fncts::AinitProg);
    test::writeFile(desktop.home.filePath(u"notes.txt"_s), "x");

    main.findChild<QAbstractButton*>(u"SegButtSpecA"_s)->click();
    WinSpecA* tool = test::toolWindow();
    ASSERT_NE(tool, nullptr);
    tool->ActButtSource(GetFitemAbsPath(desktop.home.filePath(u"notes.txt"_s), false));
    tool->findChild<QLineEdit*>(u"TextFieldDest1"_s)->setText(u"uk.txt"_s);
    tool->list()->addTopLevelItem(new QTreeWidgetItem({u"colour"_s, u"colour"_s, u"color"_s}));
    // 400 on opening plus 50 gives the 450 expected in the file.
    tool->resize(tool->width(), tool->height() + 50);

    bool timedOut = false;
    // Queued before exec(), so that the click comes when the loop is running; a quit asked for
    // earlier would have no loop to end.
    QTimer::singleShot(0, tool,
                       [tool] { tool->findChild<QAbstractButton*>(u"PushButtQuit"_s)->click(); });
    // A watchdog: if the quit does not come, the loop ends after ten seconds with code 1 instead
    // of hanging the run.
    QTimer::singleShot(10'000, qApp, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(timedOut);

    const QString saved = QString::fromUtf8(
        test::readFile(desktop.appData + u'/' + prefsFolderName() + u'/' + prefs::FileName));
    EXPECT_TRUE(saved.contains(u"WspecAheight :@: 450\n"_s)) << saved.toStdString();
    EXPECT_TRUE(
        saved.contains(u"PathSpecA :@: "_s + desktop.home.filePath(u"notes.txt"_s) + u'\n'));
    // Entry 0 of each column is its file name, then come the rows, separated by tabs.
    EXPECT_TRUE(saved.contains(u"TabSpecAorg :@: notes.txt\tcolour\n"_s));
    EXPECT_TRUE(saved.contains(u"TabSpecAdest1 :@: uk.txt\tcolour\n"_s));
    // No second output was named, so the line starts with an empty entry before the tab.
    EXPECT_TRUE(saved.contains(u"TabSpecAdest2 :@: \tcolor\n"_s));
    EXPECT_FALSE(tool->isVisible());
    EXPECT_TRUE(test::state().DrapOkQuit);
}

} // namespace
