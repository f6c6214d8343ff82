/*
 * Drives the replacement tool through its real widgets, looked up by object name, while fake
 * dialogs and a fake desktop record messages, sounds, file choices and revealed paths. Apart from
 * the plain colour checks, a test starts with a fresh main window, opens the tool with its toggle,
 * works the controls, then looks at the widgets, the recorder, the program state and the files in
 * a temporary folder. Order matters: the tool loads its table and height from the program state on
 * opening and writes them back on closing. While the program is busy it refuses to close or to
 * take a drop.
 */
#include "core/files/prefsformat.h"
#include "core/text/localisation.h"
#include "mainwindow/winmain.h"
#include "prefs/prefsfolder.h"
#include "replacetool/widgets.h"
#include "replacetool/winspeca.h"
#include "support/fakedesktop.h"
#include "support/fakedialogs.h"
#include "support/fixtures.h"
#include "support/guiapp.h"
#include "utilities/fncts.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::readFile;
using kv::test::writeFile;

namespace {

// The fixture owns the fakes and the folder, and TearDown closes the windows before these members
// are destroyed, so no window outlives the fakes it was given.
class SpecATest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program state starts afresh with the windows.
        main = &test::openMainWindow(dialogs, desktop);
        // A fixed place and size for the position and height checks to compare with. The events of
        // the start-up are then dropped, so beep and message counts begin at zero.
        main->setGeometry(100, 120, 900, 600);
        dialogs.recorder.events.clear();
    }
    void TearDown() override { test::closeWindows(); }

    // The click flips the toggle, so this opens the tool only when it is closed; with the tool
    // open, the same click would close it.
    WinSpecA* openTool()
    {
        toggle()->click();
        return tool();
    }
    QAbstractButton* toggle() const { return main->findChild<QAbstractButton*>(u"SegButtSpecA"_s); }
    WinSpecA* tool() const { return test::toolWindow(); }
    // Gives null when the name is unknown or the widget is of another type. Callers use the result
    // unchecked, so the names must match the tool's object names, and the tool must exist.
    template <typename T = QWidget> T* control(const QString& name) const
    {
        return tool()->findChild<T*>(name);
    }
    QTreeWidget* list() const { return tool()->list(); }
    // The tool on notes.txt holding `source`, writing uk.txt and us.txt with colour → colour,
    // color; the recorder cleared.
    WinSpecA* openOnNotes(const QByteArray& source)
    {
        writeFile(dir.filePath(u"notes.txt"_s), source);
        WinSpecA* w = openTool();
        // Sets the source directly, without passing through the file dialog.
        w->ActButtSource(GetFitemAbsPath(dir.filePath(u"notes.txt"_s), false));
        control<QLineEdit>(u"TextFieldDest1"_s)->setText(u"uk.txt"_s);
        control<QLineEdit>(u"TextFieldDest2"_s)->setText(u"us.txt"_s);
        addRow(u"colour"_s, u"colour"_s, u"color"_s);
        // Cleared last, so that nothing recorded while setting up is counted by the test.
        dialogs.recorder.events.clear();
        return w;
    }
    // Fills the last row, taking it for the one the click has just added. That holds only while
    // the list is below its limit of 1000 rows: on a full list the click adds nothing and the old
    // last row would be overwritten.
    void addRow(const QString& org, const QString& d1, const QString& d2)
    {
        control<QAbstractButton>(u"PushButtAdd"_s)->click();
        QTreeWidgetItem* item = list()->topLevelItem(list()->topLevelItemCount() - 1);
        item->setText(0, org);
        item->setText(1, d1);
        item->setText(2, d2);
    }

    test::FakeDialogs dialogs;
    test::FakeDesktop desktop;
    WinMain* main = nullptr;
    QTemporaryDir dir;
};

// Four openings of the tool, one after the other. A stored height is taken when it fits, otherwise
// 400 is used: 500 holds with the main window at top 120 but not at top 600, and 0 and 63 are not
// taken at all.
TEST_F(SpecATest, opensOnTheMainWindowAtItsStoredHeightWhenItFits)
{
    struct Case
    {
        qint16 stored;
        int top;
        int height;
    };
    for (const Case c :
         {Case{0, 120, 400}, Case{500, 120, 500}, Case{500, 600, 400}, Case{63, 120, 400}}) {
        // Set anew each round, before the opening, because the close at the end of the round
        // before has stored its own height.
        test::state().WspecAheight = c.stored;
        main->move(100, c.top);
        WinSpecA* w = openTool();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(toggle()->isChecked());
        EXPECT_EQ(w->geometry().topLeft(), main->geometry().topLeft()) << c.stored;
        // The stored height is that of the central widget, not of the whole window, so this is the
        // one to measure.
        EXPECT_EQ(w->centralWidget()->height(), c.height) << c.stored << " at " << c.top;
        EXPECT_EQ(w->width(), 670);
        toggle()->click(); // closes it and stores its height
        EXPECT_FALSE(w->isVisible());
        // The fallback is stored as well: after the round with 500 at top 600, the state holds
        // 400.
        EXPECT_EQ(test::state().WspecAheight, c.height);
    }
}

TEST_F(SpecATest, resizingMovesOnlyTheListAndTheBottomButtons)
{
    WinSpecA* w = openTool();
    w->resize(w->width(), w->height() + 100);
    // The tool opens at 400, so 100 more must give 500. The new size may reach the central widget
    // only once events run, hence a wait of up to two seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->centralWidget()->height() == 500; }, 2000));
    // The list grows downwards from its fixed top and ends at 159 + 289 = 448, 12 pixels above the
    // buttons at 460.
    EXPECT_EQ(list()->geometry(), QRect(20, 159, 630, 289));
    for (const auto& [name, x] :
         {std::pair{u"PushButtAdd"_s, 20}, std::pair{u"PushButtSupp"_s, 49},
          std::pair{u"PushButtCopiList"_s, 87}, std::pair{u"PushButtQuit"_s, 478},
          std::pair{u"PushButtTrait"_s, 570}})
        EXPECT_EQ(control(name)->geometry().topLeft(), QPoint(x, 460)) << name.toStdString();
    // The fields above the list stay where they were, and the width does not change.
    EXPECT_EQ(control(u"TextFieldDest1"_s)->geometry(), QRect(290, 134, 140, 22));
    EXPECT_EQ(w->width(), 670);
}

TEST_F(SpecATest, theEnablingRuleSwitchesTheToolsOwnControlsOnlyWhileItIsOpen)
{
    const QStringList switched = {u"PushButtSource"_s, u"TextFieldOrg"_s, u"TextFieldDest1"_s,
                                  u"TextFieldDest2"_s, u"ListboxRR"_s,    u"PushButtAdd"_s,
                                  u"PushButtSupp"_s,   u"PushButtQuit"_s, u"PushButtTrait"_s};
    // Not in the rule: they stay as they are whatever the program does.
    const QStringList untouched = {u"GroupBoxSource"_s, u"StTextFichSource"_s, u"LabelOrg"_s,
                                   u"PushButtCopiList"_s, u"CanvFocus"_s};
    openTool();
    // Busy first, then idle, so the loop leaves the program idle; the close that follows would be
    // refused otherwise.
    for (const bool idle : {false, true}) {
        test::idle().setIdle(idle);
        for (const QString& name : switched)
            EXPECT_EQ(control(name)->isEnabled(), idle) << name.toStdString();
        for (const QString& name : untouched)
            EXPECT_TRUE(control(name)->isEnabled()) << name.toStdString();
    }
    tool()->close();
    ASSERT_FALSE(tool()->isVisible());
    // With the tool closed the same switch must not reach its controls, so they are all still
    // enabled although the program is busy.
    test::idle().setIdle(false);
    for (const QString& name : switched)
        EXPECT_TRUE(control(name)->isEnabled()) << name.toStdString() << " switched while closed";
    test::idle().setIdle(true);
}

// The steps share one window and build on each other, so each starts from the state the step
// before has left.
TEST_F(SpecATest, theToggleAndTheToolWindowStayInStep)
{
    WinSpecA* w = openTool();
    ASSERT_TRUE(w->isVisible());

    // Switched off during a processing run: the tool refuses with a beep and the toggle stays on.
    test::idle().setIdleQuietly(false);
    // The click itself switches the toggle off before the tool can refuse, so the refusal has to
    // switch it on again for the two to agree.
    toggle()->click();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(toggle()->isChecked());
    EXPECT_EQ(dialogs.recorder.beeps(), 1);
    test::idle().setIdle(true);

    // The close box switches the toggle off; the toggle opens it again.
    w->close();
    EXPECT_FALSE(toggle()->isChecked());
    EXPECT_EQ(openTool(), w); // one window, reused
    EXPECT_TRUE(toggle()->isChecked());

    // The application quits before the main window has saved: the tool hands over to its timer.
    auto* quitTimer = main->findChild<QTimer*>(u"TimerQuit"_s);
    EXPECT_TRUE(w->Event_CancelClosing(true));
    EXPECT_TRUE(quitTimer->isActive());
    // Stopped before the wait below runs the event loop, where the timer could fire in the middle
    // of the test.
    quitTimer->stop();

    // Closing the main window closes the tool first, so its state is in the saved preferences.
    w->resize(w->width(), w->height() + 40);
    // 400 on opening plus 40.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->centralWidget()->height() == 440; }, 2000));
    // The call returns false, yet by then the tool is closed, its height stored, the preferences
    // written and DrapOkQuit set.
    EXPECT_FALSE(main->close());
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(toggle()->isChecked());
    EXPECT_EQ(test::state().WspecAheight, 440);
    EXPECT_TRUE(test::state().DrapOkQuit);
    // Read from the disk, not from the state: the height can be in the file only if the tool was
    // closed before the save.
    EXPECT_TRUE(QString::fromUtf8(test::readFile(desktop.appData + u'/' + prefsFolderName() + u'/'
                                                 + prefs::FileName))
                    .contains(u"WspecAheight :@: 440\n"_s));
    // Stopped again, so that no pending quit reaches the tests that follow.
    quitTimer->stop();
}

// Entry 0 of each column holds the file name and the rows start at entry 1, so two rows give lists
// of three. With no source chosen, entry 0 of org is the waiting mark.
TEST_F(SpecATest, theTableIsStoredOnCloseAndRestoredOnOpening)
{
    WinSpecA* w = openTool();
    control<QLineEdit>(u"TextFieldDest1"_s)->setText(u"uk.txt"_s);
    control<QLineEdit>(u"TextFieldDest2"_s)->setText(u"us.txt"_s);
    addRow(u"colour"_s, u"colour"_s, u"color"_s);
    addRow(u"centre"_s, u"centre"_s, u"center"_s);
    w->close();
    EXPECT_FALSE(toggle()->isChecked());
    ProgramState* app = &test::state();
    EXPECT_EQ(app->TabSpecA.org, (QStringList{u"\u2026"_s, u"colour"_s, u"centre"_s}));
    EXPECT_EQ(app->TabSpecA.dest1, (QStringList{u"uk.txt"_s, u"colour"_s, u"centre"_s}));
    EXPECT_EQ(app->TabSpecA.dest2, (QStringList{u"us.txt"_s, u"color"_s, u"center"_s}));

    // Columns of unequal length: org has three entries and so sets two rows, dest1 has nothing for
    // either and dest2 only for the first. Missing entries become empty cells. The x in entry 0 of
    // org is not used as the source name.
    app->TabSpecA.org = {u"x"_s, u"o1"_s, u"o2"_s};
    app->TabSpecA.dest1 = {u"one.txt"_s};
    app->TabSpecA.dest2 = {u"two.txt"_s, u"d2"_s};
    openTool();
    ASSERT_EQ(list()->topLevelItemCount(), 2);
    EXPECT_EQ(list()->topLevelItem(0)->text(0), u"o1"_s);
    EXPECT_EQ(list()->topLevelItem(0)->text(1), u""_s);
    EXPECT_EQ(list()->topLevelItem(0)->text(2), u"d2"_s);
    EXPECT_EQ(list()->topLevelItem(1)->text(0), u"o2"_s);
    EXPECT_EQ(control<QLineEdit>(u"TextFieldDest1"_s)->text(), u"one.txt"_s);
    // No remembered source: the name field shows the waiting mark.
    EXPECT_EQ(control<QLineEdit>(u"TextFieldOrg"_s)->text(), u"\u2026"_s);
}

TEST_F(SpecATest, plusAddsUpToAThousandRowsAndMinusRemovesWhatItMay)
{
    openTool();
    test::state().TabSpecA.org.clear();
    // The rows go straight into the list to reach 999. The first click on plus then adds the
    // thousandth, a blank one, and the second is refused with a beep.
    for (int i = 0; i < 999; ++i)
        list()->addTopLevelItem(new QTreeWidgetItem({QString::number(i), {}, {}}));
    control<QAbstractButton>(u"PushButtAdd"_s)->click();
    EXPECT_EQ(list()->topLevelItemCount(), 1000);
    control<QAbstractButton>(u"PushButtAdd"_s)->click();
    EXPECT_EQ(list()->topLevelItemCount(), 1000);
    EXPECT_EQ(dialogs.recorder.beeps(), 1);

    // No selection: the blank last row goes, then a filled one stays with a beep.
    control<QAbstractButton>(u"PushButtSupp"_s)->click();
    EXPECT_EQ(list()->topLevelItemCount(), 999);
    // The last row is now the one holding 998, so this click leaves it in place and beeps.
    control<QAbstractButton>(u"PushButtSupp"_s)->click();
    EXPECT_EQ(list()->topLevelItemCount(), 999);
    EXPECT_EQ(dialogs.recorder.beeps(), 2);
    // A selected row goes whatever the last row holds.
    list()->topLevelItem(2)->setSelected(true);
    control<QAbstractButton>(u"PushButtSupp"_s)->click();
    EXPECT_EQ(list()->topLevelItemCount(), 998);
    // The removed row held 2, so the one that moves up to its place holds 3.
    EXPECT_EQ(list()->topLevelItem(2)->text(0), u"3"_s);
    list()->clear();
    // Nothing is left to remove, which counts as a refusal too: the third beep.
    control<QAbstractButton>(u"PushButtSupp"_s)->click();
    EXPECT_EQ(dialogs.recorder.beeps(), 3);
}

TEST_F(SpecATest, theCopyPutsTheTableOnTheClipboardWithItsSound)
{
    openTool();
    control<QLineEdit>(u"TextFieldDest1"_s)->setText(u"b.txt"_s);
    control<QLineEdit>(u"TextFieldDest2"_s)->setText(u"c.txt"_s);
    addRow(u"x"_s, u"y"_s, u"z"_s);
    control<QAbstractButton>(u"PushButtCopiList"_s)->click();
    // The text has a line with the three file names, a blank line, then one line for each row,
    // with tabs between the columns. The waiting mark takes the place of the source that was not
    // chosen.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"\u2026\tb.txt\tc.txt\n\nx\ty\tz\n"_s);
    // An assertion, because constLast() must not be called on an empty list.
    ASSERT_FALSE(dialogs.recorder.events.isEmpty());
    EXPECT_EQ(dialogs.recorder.events.constLast().sound, Sound::Bip);
    EXPECT_FALSE(dialogs.recorder.events.constLast().wait);
}

// Follows one run from the choice of the source to the files on disk. The source's name, its full
// path and PathSpecA are all set by the one call to ActButtSource.
TEST_F(SpecATest, processingWritesTheOutputsNextToTheSource)
{
    writeFile(dir.filePath(u"notes.txt"_s), "The colour of the centre.");
    WinSpecA* w = openTool();
    w->ActButtSource(GetFitemAbsPath(dir.filePath(u"notes.txt"_s), false));
    EXPECT_EQ(control<QLineEdit>(u"TextFieldOrg"_s)->text(), u"notes.txt"_s);
    EXPECT_EQ(control<QLabel>(u"StTextFichSource"_s)->text(), dir.filePath(u"notes.txt"_s));
    EXPECT_EQ(test::state().PathSpecA, dir.filePath(u"notes.txt"_s));
    control<QLineEdit>(u"TextFieldDest1"_s)->setText(u"uk.txt"_s);
    control<QLineEdit>(u"TextFieldDest2"_s)->setText(u"us.txt"_s);
    addRow(u"colour"_s, u"colour"_s, u"color"_s);
    addRow(u"centre"_s, u"centre"_s, u"center"_s);

    bool busyDuringReport = false;
    // The hook runs while the report is on screen, in the middle of the processing. This is the
    // moment to see the busy state, as the program is idle again by the time the click below
    // returns. The copy button is left out of the switching, so it stays enabled.
    dialogs.onDialog = [&](const MessageBoxRequest& request) {
        if (request.message.startsWith(Localisation::Txt_NbTrouv()))
            busyDuringReport = !test::idle().isIdle() && !list()->isEnabled()
                               && !control(u"PushButtTrait"_s)->isEnabled()
                               && control(u"PushButtCopiList"_s)->isEnabled();
    };
    control<QAbstractButton>(u"PushButtTrait"_s)->click();
    EXPECT_TRUE(busyDuringReport);
    EXPECT_TRUE(test::idle().isIdle());
    EXPECT_TRUE(list()->isEnabled());
    ASSERT_FALSE(dialogs.recorder.messages().isEmpty());
    // Each row adds a line break, a bullet, its count and the quoted text; both words occur once
    // in the source.
    EXPECT_EQ(dialogs.recorder.messages().constFirst(),
              Localisation::Txt_NbTrouv()
                  + u"\n \u2022 1 x \u201Ccolour\u201D\n \u2022 1 x \u201Ccentre\u201D"_s);
    // Column 2 changes both words, while column 1 puts the same words back and so leaves output 1
    // equal to the source.
    EXPECT_EQ(readFile(dir.filePath(u"us.txt"_s)), QByteArray("The color of the center."));
    // Output 1 equals the source: asked, and kept since the recorder answers with its button.
    EXPECT_EQ(dialogs.recorder.messages().at(1), Localisation::Txt_FichPasModif());
    EXPECT_EQ(readFile(dir.filePath(u"uk.txt"_s)), QByteArray("The colour of the centre."));
}

TEST_F(SpecATest, processingWithoutAValidSourceOnlyWarns)
{
    openTool();
    control<QAbstractButton>(u"PushButtTrait"_s)->click();
    // The comparison is with the whole list of messages, so a report or a second warning would
    // fail it.
    EXPECT_EQ(dialogs.recorder.messages(), QStringList{Localisation::Txt_FichOrgNonDef()});
    EXPECT_EQ(control<QLabel>(u"StTextFichSource"_s)->text(), u"\u2026"_s);
}

TEST_F(SpecATest, dropsShowTheHighlightAndTakeOnlyOneTextFile)
{
    writeFile(dir.filePath(u"notes.txt"_s), "x");
    writeFile(dir.filePath(u"image.png"_s), "x");
    WinSpecA* w = openTool();
    QWidget* highlight = control(u"CanvDrag"_s);
    w->GroupBoxSource_DragEnter();
    EXPECT_TRUE(highlight->isVisible());
    // While shown, the highlight covers the group box exactly. Once hidden, it goes back to a 20
    // by 20 rectangle at x = 464 + 20 + 152 - 20 = 616.
    EXPECT_EQ(highlight->geometry(), control(u"GroupBoxSource"_s)->geometry());
    w->GroupBoxSource_DragExit();
    EXPECT_FALSE(highlight->isVisible());
    EXPECT_EQ(highlight->geometry(), QRect(464 + 20 + 152 - 20, 2, 20, 20));

    w->GroupBoxSource_DropObject({GetFitemAbsPath(dir.filePath(u"image.png"_s), false)});
    EXPECT_EQ(dialogs.recorder.messages(), QStringList{Localisation::Txt_DropQueFichTxt()});
    // The refused image leaves no trace in the state; the text file dropped next does set the
    // path.
    EXPECT_EQ(test::state().PathSpecA, QString());
    w->GroupBoxSource_DropObject({GetFitemAbsPath(dir.filePath(u"notes.txt"_s), false)});
    EXPECT_EQ(test::state().PathSpecA, dir.filePath(u"notes.txt"_s));

    test::idle().setIdleQuietly(false); // processing under way: refused with a beep only
    // A baseline, so that only the beep of the next drop is measured.
    const int beeps = dialogs.recorder.beeps();
    // An image tells the two refusals apart: had the tool looked at the file, a second message
    // would have joined the first.
    w->GroupBoxSource_DropObject({GetFitemAbsPath(dir.filePath(u"image.png"_s), false)});
    EXPECT_EQ(dialogs.recorder.beeps(), beeps + 1);
    EXPECT_EQ(dialogs.recorder.messages().size(), 1);
    EXPECT_FALSE(w->close()); // and the window refuses to close
    EXPECT_TRUE(w->isVisible());
}

TEST_F(SpecATest, theSourceButtonChoosesOrRevealsWithShift)
{
    writeFile(dir.filePath(u"notes.txt"_s), "x");
    WinSpecA* w = openTool();
    desktop.modifiers = Qt::ShiftModifier;
    control<QAbstractButton>(u"PushButtSource"_s)->click();
    // Shift reveals the current source, and none is chosen yet, so there is nothing to show but a
    // beep.
    EXPECT_EQ(dialogs.recorder.beeps(), 1);
    desktop.modifiers = Qt::NoModifier;
    // The file that the fake dialog hands back at the next plain click.
    dialogs.loadAnswers = {GetFitemAbsPath(dir.filePath(u"notes.txt"_s), false)};
    control<QAbstractButton>(u"PushButtSource"_s)->click();
    EXPECT_EQ(w->FichOrg->fsPath(), dir.filePath(u"notes.txt"_s));
    desktop.modifiers = Qt::ShiftModifier;
    control<QAbstractButton>(u"PushButtSource"_s)->click();
    EXPECT_EQ(desktop.revealed, QStringList{dir.filePath(u"notes.txt"_s)});
    // Still one dialog: the click with Shift revealed the file without asking for another.
    EXPECT_EQ(dialogs.loads.size(), 1);
    // A cancelled dialog changes nothing.
    desktop.modifiers = Qt::NoModifier;
    control<QAbstractButton>(u"PushButtSource"_s)->click();
    EXPECT_EQ(control<QLineEdit>(u"TextFieldOrg"_s)->text(), u"notes.txt"_s);
    // The dialog is given the folder of the current source to start in.
    EXPECT_EQ(dialogs.loads.constLast().initial->fsPath(), dir.path());
}

// The expected names are the French label texts, so a change of wording in the window must be made
// here too.
TEST_F(SpecATest, namesAreAnnouncedByTheirLabels)
{
    openTool();
    EXPECT_EQ(control(u"TextFieldOrg"_s)->accessibleName(), u"Original :"_s);
    EXPECT_EQ(control(u"TextFieldDest1"_s)->accessibleName(), u"Dest 1 :"_s);
    EXPECT_EQ(control(u"TextFieldDest2"_s)->accessibleName(), u"Dest 2 :"_s);
    EXPECT_EQ(control(u"PushButtCopiList"_s)->accessibleName(),
              u"Copier la liste dans le presse-papiers"_s);
    EXPECT_EQ(list()->headerItem()->text(0), u"Original :"_s);
}

// An empty result means that the row gets no colour of its own. This happens for odd rows in the
// light only; in the dark both kinds have one.
TEST(RowBackground, evenRowsTintedOddRowsPlainInTheLight)
{
    EXPECT_EQ(rowBackground(0, false), QColor(243, 246, 250));
    EXPECT_EQ(rowBackground(1, false), std::nullopt);
    EXPECT_EQ(rowBackground(2, true), QColor(41, 38, 38));
    EXPECT_EQ(rowBackground(3, true), QColor(33, 30, 30));
    // Light text on a dark window counts as dark. The last palette is built from a single light
    // grey, from which Qt derives the other colours.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    EXPECT_TRUE(isDarkPalette(dark));
    EXPECT_FALSE(isDarkPalette(QPalette(QColor(240, 240, 240))));
}

TEST_F(SpecATest, everyDialogOfTheProcessingBelongsToTheTool)
{
    writeFile(dir.filePath(u"us.txt"_s), "an older output");
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"uk.txt"_s)); // a folder where output 1 should go
    WinSpecA* w = openOnNotes("The colour.");
    // The report, "not modified", "exists already" twice, "cannot replace" (a folder).
    control<QAbstractButton>(u"PushButtTrait"_s)->click();
    const QList<MessageBoxRequest> shown = dialogs.recorder.dialogs();
    // Without this floor, a run that showed no dialog would pass the loop below with nothing
    // checked.
    ASSERT_GE(shown.size(), 4);
    for (const MessageBoxRequest& request : shown)
        EXPECT_EQ(request.window, w) << request.message.toStdString();
    EXPECT_TRUE(dialogs.recorder.messages().contains(Localisation::Txt_Rempl_Imposs()));
    // The failure of output 1 does not hold back output 2, which replaces the older file.
    EXPECT_EQ(readFile(dir.filePath(u"us.txt"_s)), QByteArray("The color."));
}

TEST_F(SpecATest, aSourceThatIsNotUtf8IsRefusedAndNothingWritten)
{
    writeFile(dir.filePath(u"uk.txt"_s), "an older output");
    // In UTF-8 the byte E9 opens a sequence of three bytes, and the space after it cannot continue
    // one, so the text does not decode.
    openOnNotes("Caf\xE9 colour"); // Latin-1
    control<QAbstractButton>(u"PushButtTrait"_s)->click();
    EXPECT_EQ(dialogs.recorder.messages(), QStringList{Localisation::Txt_FichPasUtf8()});
    EXPECT_TRUE(dialogs.recorder.messages().constFirst().contains(u"UTF-8"_s));
    EXPECT_EQ(dialogs.recorder.beeps(), 1);
    // The old uk.txt keeps its content and us.txt does not appear, so the refusal comes before
    // either output is touched.
    EXPECT_EQ(readFile(dir.filePath(u"uk.txt"_s)), QByteArray("an older output"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"us.txt"_s)));
    EXPECT_TRUE(test::idle().isIdle());
    EXPECT_TRUE(list()->isEnabled());
}

// Tabs separate the columns and line ends the rows when the table is copied or saved, so a cell
// that held either would shift or split its neighbours.
TEST_F(SpecATest, cellsAndNamesKeepOneLine)
{
    openTool();
    addRow(u"a"_s, u"b"_s, u"c"_s);
    // Committed through the cell's editor, as a paste would.
    QTreeWidgetItem* item = list()->topLevelItem(0);
    list()->editItem(item, 1);
    // The editor is a child of the viewport and exists only once editItem() has opened it.
    auto* editor = list()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(u"one\ttwo\nthree\u2028four"_s);
    // The view listens to this signal to write the editor's text into the cell, so the test needs
    // no key press or change of focus.
    Q_EMIT list()->itemDelegate()->commitData(editor);
    EXPECT_EQ(item->text(1), u"one two three four"_s);

    auto* name = control<QLineEdit>(u"TextFieldDest1"_s);
    name->setText(u"out\tput\r\n.txt"_s);
    // Each character is replaced by a space of its own: the carriage return and the line feed give
    // two.
    EXPECT_EQ(name->text(), u"out put  .txt"_s);

    // Whatever got into the list otherwise is stored on one line.
    item->setText(2, u"x\ty"_s);
    tool()->close();
    // Entry 0 is empty because no second output name was typed.
    EXPECT_EQ(test::state().TabSpecA.dest2, (QStringList{QString(), u"x y"_s}));
}

// Qt can take an ampersand in a label for the mark of a shortcut letter and drop it, which would
// turn the folder into RD. Both the shown text and the name given to screen readers must keep it.
TEST_F(SpecATest, theSourcePathShowsAsItIsAndIsReadOut)
{
    writeFile(dir.filePath(u"R&D/notes.txt"_s), "x");
    WinSpecA* w = openTool();
    w->ActButtSource(GetFitemAbsPath(dir.filePath(u"R&D/notes.txt"_s), false));
    auto* label = control<QLabel>(u"StTextFichSource"_s);
    EXPECT_EQ(label->text(), dir.filePath(u"R&D/notes.txt"_s));
    QAccessibleInterface* readOut = QAccessible::queryAccessibleInterface(label);
    ASSERT_NE(readOut, nullptr);
    EXPECT_EQ(readOut->text(QAccessible::Name), dir.filePath(u"R&D/notes.txt"_s));
}

// toggle() and setChecked() emit toggled but not clicked, so the window must follow the checked
// state; a link to clicks alone would miss all of these changes.
TEST_F(SpecATest, theWindowFollowsTheToggleHoweverItIsSwitched)
{
    // As assistive technology and the keyboard do it: no mouse click.
    toggle()->toggle();
    ASSERT_NE(tool(), nullptr);
    EXPECT_TRUE(tool()->isVisible());
    toggle()->setChecked(false);
    EXPECT_FALSE(tool()->isVisible());
    toggle()->setChecked(true);
    EXPECT_TRUE(tool()->isVisible());
    tool()->close(); // the window's own close box: the toggle follows, without asking back
    EXPECT_FALSE(toggle()->isChecked());
    EXPECT_FALSE(tool()->isVisible());
}

} // namespace
