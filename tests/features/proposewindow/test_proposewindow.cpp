/*
 * Drives the command that proposes a model order for the user's packs, from the menu to the saved
 * file, on a small install with fake dialogs. Triggering the command returns while the packs are
 * still being read; the reading then ends in a message, or in a save dialog followed by a run that
 * fills the destination text, with a report window beside it. Answers for the dialogs therefore
 * have to be queued before the command is triggered, and the tests wait on the idle state together
 * with a visible result. Paths, texts and the files on disk are checked afterwards, the user's own
 * file above all.
 */
#include "core/files/prefsformat.h"
#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "features/reportwindow/reportwindow.h"
#include "mainwindow/winmain.h"
#include "scan/proposal/tierorder.h"
#include "support/fakedesktop.h"
#include "support/fakedialogs.h"
#include "support/fixtures.h"
#include "support/guiapp.h"
#include "support/packbuilder.h"
#include "utilities/controlset.h"
#include "utilities/fncts.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::en;
using kv::test::readFile;
using kv::test::spack;
using kv::test::writeFile;

namespace {

// An install of three packs, the airport last in the user's file.
class ProposeWindowTest : public ::testing::Test, protected test::XPlaneFolder
{
protected:
    // The file lists four entries, though only three have a folder here: the global airports line
    // stands without one. The order is the exact reverse of the one expected from the proposal.
    // The model field is emptied so that a test starts from the packs alone unless it sets a
    // model.
    void SetUp() override
    {
        writeFile(pack(u"KSEA Demo/Earth nav data/apt.dat"_s),
                  test::aptDat({{"KSEA", {47.44, -122.3}}}));
        // The folder above a tile is its ten-degree block, rounded down on both axes: 35 goes to
        // +30, and -95 goes to -100, not -90.
        writeFile(pack(u"zzz_mesh/Earth nav data/+30-100/+35-095.dsf"_s),
                  test::dsfBytes({false, {u"lib/g10/a.ter"_s}, 0}));
        writeFile(pack(u"Lib/library.txt"_s), test::LibraryTxt);
        writeIni({en(u"zzz_mesh"_s), en(u"Lib"_s), u"SCENERY_PACK *GLOBAL_AIRPORTS*"_s,
                  en(u"KSEA Demo"_s)});
        window = &test::openMainWindow(dialogs, desktop);
        field(u"TextFieldSpack"_s)->setText(iniPath());
        field(u"TextFieldMod1"_s)->clear();
    }
    void TearDown() override { test::closeWindows(); }

    QLineEdit* field(const QString& name) const { return window->findChild<QLineEdit*>(name); }
    // Null before the command and again once the dialog is gone, so tests use it to ask whether
    // the progress exists at all.
    QProgressDialog* progress() const
    {
        return window->findChild<QProgressDialog*>(u"ProgressProposer"_s);
    }
    // Returns with the reading still under way; the caller has to wait for its outcome with one of
    // the helpers below.
    void propose() const { test::menuItem(u"FichProposerModele"_s)->trigger(); }
    QComboBox* popup() const { return window->findChild<QComboBox*>(u"PopMenuAff"_s); }
    ReportWindow* reportWindow() const
    {
        return window->findChild<ReportWindow*>(u"WinRapportProposer"_s);
    }
    // Waits for the reading to end with a message.
    void waitForTheAnswer() const
    {
        // A message from an earlier step would satisfy this at once, so a test that proposes
        // several times clears the recorder before each.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return test::idle().isIdle() && !dialogs.recorder.messages().isEmpty(); },
            15'000));
        // The progress dialog may outlive the work for a moment, so its going has a short wait of
        // its own.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !progress(); }, 2'000));
    }
    // Waits for the proposal and the run that follows it.
    void waitForTheRun() const
    {
        // The destination text is empty until a run has filled it, which tells a finished run from
        // a reading that has not led to one. In a test with several runs the text is already there
        // from the second on, and the idle test does the waiting.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return test::idle().isIdle() && !window->texts.TextDestSpack.isEmpty(); },
            15'000));
    }

    // The dialogs fake both gives the answers queued in it and records what was asked. TearDown
    // closes the windows before it is destroyed.
    test::FakeDialogs dialogs;
    test::FakeDesktop desktop;
    WinMain* window = nullptr;
};

TEST_F(ProposeWindowTest, theModelIsSavedWhereTheUserSaysThenRunWithTheReportShown)
{
    // The folder is made to exist first, as the save dialog is expected to start in it.
    ASSERT_TRUE(QDir().mkpath(desktop.documents));
    const QString saved = dir.filePath(u"proposed.ini"_s);
    dialogs.saveAnswers = {GetFitemAbsPath(saved, false)};
    propose();
    // Checked with no wait in between: the progress must be up as soon as the command returns, and
    // the work must count as not idle.
    ASSERT_TRUE(progress()) << "the progress shows while the packs are read";
    EXPECT_FALSE(test::idle().isIdle());
    waitForTheRun();

    // Saved where asked, the dialog starting among the user's documents.
    ASSERT_EQ(dialogs.saves.size(), 1);
    EXPECT_EQ(dialogs.saves.constFirst().initial->fsPath(),
              QDir(desktop.documents).filePath(u"Modèle proposé.ini"_s));
    // The four lines of the user's file in reverse. No pack is added or dropped, so the same text
    // serves for the saved file and for the run's result.
    const QString model = spack({en(u"KSEA Demo"_s), u"SCENERY_PACK *GLOBAL_AIRPORTS*"_s,
                                 en(u"Lib"_s), en(u"zzz_mesh"_s)})
                          + u'\n';
    EXPECT_EQ(readFile(saved), model.toUtf8());
    // It became the model, and the run showed the user's file in its order.
    EXPECT_EQ(field(u"TextFieldMod1"_s)->text(), saved);
    EXPECT_TRUE(
        qobject_cast<QRadioButton*>(controlMember(window->centralWidget(), u"RdButtSrc"_s, 0))
            ->isChecked());
    EXPECT_EQ(window->texts.TextDestSpack, model);
    EXPECT_TRUE(dialogs.recorder.dialogs().isEmpty()) << "the report is a window, not a dialog";
    EXPECT_FALSE(progress());

    // The report: the summary, then a row per pack in the proposed order.
    ReportWindow* report = reportWindow();
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->isVisible());
    EXPECT_TRUE(report->findChild<QLabel*>(u"LabRapportResume"_s)
                    ->text()
                    .startsWith(u"Un modèle est proposé pour 4 packs, avec 0 "_s));
    // This is the model the view shows, so its row count follows the search typed further down and
    // the cell helper then reads filtered rows.
    const QAbstractItemModel* table = report->findChild<QTableView*>(u"TableRapport"_s)->model();
    ASSERT_EQ(table->rowCount(), 4);
    ASSERT_EQ(table->columnCount(), 7);
    const auto cell = [&](int row, int column) {
        return table->index(row, column).data().toString();
    };
    // One title per line in a single translated text; it must hold at least the seven titles read
    // below.
    const QStringList headers = Localisation::Txt_RapportColonnes().split(u'\n');
    for (int column = 0; column < 7; ++column)
        EXPECT_EQ(table->headerData(column, Qt::Horizontal).toString(), headers.at(column));
    // line after, line before, tier, change, placed by, pack, evidence
    EXPECT_EQ(cell(0, 0), u"4"_s);
    EXPECT_EQ(cell(0, 1), u"7"_s);
    EXPECT_EQ(cell(0, 2), scan::tierName(scan::Tier::Airport));
    EXPECT_EQ(cell(0, 4), u"son étage"_s);
    EXPECT_EQ(cell(0, 5), en(u"KSEA Demo"_s));
    EXPECT_EQ(cell(0, 6), u"apt.dat : KSEA"_s);
    EXPECT_EQ(cell(3, 5), en(u"zzz_mesh"_s));

    // The moved rows are the lines the "Différences" view shows added.
    EXPECT_EQ(popup()->currentIndex(), int(DifferencesRow));
    QStringList added;
    // The first two lines are left out, so that nothing starting with a plus there is counted as
    // an added pack.
    for (const QString& line : window->textAreaText().split(u'\n').mid(2)) {
        if (line.startsWith(u'+'))
            added << line.mid(1);
    }
    QStringList moved;
    for (int row = 0; row < table->rowCount(); ++row) {
        // A filled change column marks a row as moved, and an empty one marks the line that
        // stayed.
        if (!cell(row, 3).isEmpty())
            moved << cell(row, 5);
    }
    // The four packs are reversed: all but one line move.
    EXPECT_EQ(moved.size(), 3);
    // The lists are compared in order too, which holds because the report's rows and the added
    // lines both follow the proposed file.
    EXPECT_EQ(moved, added);

    // Searching keeps the rows that hold the text; Escape closes the report.
    auto* search = report->findChild<QLineEdit*>(u"TextFieldFiltre"_s);
    QTest::keyClicks(search, u"mesh"_s);
    EXPECT_EQ(table->rowCount(), 1);
    EXPECT_EQ(cell(0, 5), en(u"zzz_mesh"_s));
    // Sent to the search field and not to the window, since that is where the focus is while the
    // user types.
    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_FALSE(report->isVisible());

    // Its place is kept with the preferences.
    const QRect place = report->geometry();
    window->PrefsSauver();
    EXPECT_TRUE(
        QString::fromUtf8(readFile(Fncts::DossAppData->child(prefs::FileName, false).fsPath()))
            .contains(u"Fenetre Rapport :@: %1,%2,%3,%4"_s.arg(place.left())
                          .arg(place.top())
                          .arg(place.width())
                          .arg(place.height())));
}

// With a model already chosen, the dialog opens in that model's folder and not among the
// documents, though the name offered stays the same. No answer is queued, so the save is
// cancelled.
TEST_F(ProposeWindowTest, theSaveDialogStartsBesideTheCurrentModel)
{
    const QString current = dir.filePath(u"models/current.ini"_s);
    writeFile(current, spack({en(u"Lib"_s)}).toUtf8());
    field(u"TextFieldMod1"_s)->setText(current);
    propose();
    // The dialog is recorded before the command is over, so a second wait lets the work end before
    // the windows are closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.saves.isEmpty(); }, 15'000));
    ASSERT_TRUE(QTest::qWaitFor([] { return test::idle().isIdle(); }, 15'000));
    EXPECT_EQ(dialogs.saves.constFirst().initial->fsPath(),
              dir.filePath(u"models/Modèle proposé.ini"_s));
}

// Each case first picks a forbidden place and then a good one. The refusal has to come with its
// own message, leave every file as it was and open the dialog again, after which the good choice
// goes through as usual.
TEST_F(ProposeWindowTest, placesTheModelMayNotGoAreRefusedWithTheirReasonAndTheDialogComesBack)
{
    const QString current = dir.filePath(u"current.ini"_s);
    writeFile(current, spack({en(u"Lib"_s)}).toUtf8());
    struct Case
    {
        const char* name;
        QString target;
        QString message;
    };
    const QString customScenery = QFileInfo(iniPath()).absolutePath();
    const Case cases[] = {
        {"the scenery_packs.ini being read", iniPath(),
         FillPlaceholders(Localisation::Txt_ProposerPasSurIni(), {iniPath()})},
        {"the current model", current,
         FillPlaceholders(Localisation::Txt_ProposerPasSurModele(), {current})},
        {"a new file in Custom Scenery", pack(u"model.ini"_s),
         FillPlaceholders(Localisation::Txt_ProposerPasDansCustom(),
                          {customScenery, customScenery})},
        {"a new file in a pack", pack(u"Lib/model.ini"_s),
         FillPlaceholders(Localisation::Txt_ProposerPasDansCustom(),
                          {pack(u"Lib"_s), customScenery})},
    };
    const QByteArray ini = readFile(iniPath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before made the good file the model. It has to be set back, as this field
        // decides both the second case's refusal and the folder where the dialog starts.
        field(u"TextFieldMod1"_s)->setText(current);
        qobject_cast<QRadioButton*>(controlMember(window->centralWidget(), u"RdButtSrc"_s, 0))
            ->setChecked(true);
        // The checks read the first message and expect exactly two saves, so nothing from the case
        // before may remain.
        dialogs.recorder.events.clear();
        dialogs.saves.clear();
        const QString good = dir.filePath(u"good.ini"_s);
        // Used in order: the first dialog gets the forbidden path, the second the good one.
        dialogs.saveAnswers = {GetFitemAbsPath(c.target, false), GetFitemAbsPath(good, false)};
        propose();
        waitForTheRun();
        ASSERT_EQ(dialogs.saves.size(), 2);
        // Asked again where the dialog was opened, with the name typed; the refusal comes before
        // any question of replacing a file.
        EXPECT_EQ(dialogs.saves.at(1).initial->fsPath(),
                  dir.filePath(QFileInfo(c.target).fileName()));
        ASSERT_FALSE(dialogs.recorder.messages().isEmpty());
        EXPECT_EQ(dialogs.recorder.messages().constFirst(), c.message);
        EXPECT_EQ(readFile(iniPath()), ini);
        EXPECT_EQ(readFile(current), spack({en(u"Lib"_s)}).toUtf8());
        EXPECT_FALSE(QFileInfo::exists(pack(u"model.ini"_s)));
        EXPECT_FALSE(QFileInfo::exists(pack(u"Lib/model.ini"_s)));
        EXPECT_EQ(field(u"TextFieldMod1"_s)->text(), good);
        // Left in place, the file would bring a question about replacing it into the next case.
        QFile::remove(good);
    }
}

TEST_F(ProposeWindowTest, cancellingTheSaveKeepsTheReportAndTheModelCanBeSavedFromIt)
{
    const QString saved = dir.filePath(u"proposed.ini"_s);
    // The old content serves as a marker: as long as it can be read back, nothing has been written
    // over the file.
    writeFile(saved, "an older file\n");
    const QByteArray ini = readFile(iniPath());
    propose(); // the save dialog is cancelled: no answer given
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return test::idle().isIdle() && reportWindow() && reportWindow()->isVisible(); },
        15'000));
    ASSERT_EQ(dialogs.saves.size(), 1);
    // The .ini filter first, so that the name offered keeps its ".ini".
    EXPECT_TRUE(dialogs.saves.constFirst().filter.startsWith(u"Fichiers scenery_packs (*.ini)"_s));
    EXPECT_TRUE(dialogs.saves.constFirst().initial->fsPath().endsWith(u".ini"_s));
    EXPECT_EQ(reportWindow()->findChild<QTableView*>(u"TableRapport"_s)->model()->rowCount(), 4);
    // The run belongs to a saved model, so a cancelled save leaves the text empty even though the
    // report is shown.
    EXPECT_TRUE(window->texts.TextDestSpack.isEmpty()) << "nothing is run";
    EXPECT_EQ(readFile(saved), "an older file\n");

    // Saved later from the report; an existing file is replaced once the user says so.
    auto* save = reportWindow()->findChild<QPushButton*>(u"BtnEnregistrerModele"_s);
    ASSERT_TRUE(save);
    ASSERT_TRUE(save->isEnabled());
    dialogs.saveAnswers = {GetFitemAbsPath(saved, false)};
    // One path and one refusal are queued. The dialog opens, replacing is refused, and the dialog
    // opens again, this time without an answer, which cancels it. With the cancelled one at the
    // start that makes three.
    dialogs.recorder.answers = {2}; // "Annuler": not replaced, asked again
    save->click();
    EXPECT_EQ(readFile(saved), "an older file\n");
    EXPECT_EQ(dialogs.saves.size(), 3) << "asked again after the refusal to replace";
    // A save given up must leave the button usable, as the next lines press it again.
    EXPECT_TRUE(save->isEnabled());
    dialogs.saveAnswers = {GetFitemAbsPath(saved, false)};
    save->click();
    waitForTheRun();
    EXPECT_NE(readFile(saved), "an older file\n");
    EXPECT_EQ(field(u"TextFieldMod1"_s)->text(), saved);
    // Once the model is saved the button has done its work, and the summary names the file in the
    // form the system writes paths.
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(reportWindow()
                    ->findChild<QLabel*>(u"LabRapportResume"_s)
                    ->text()
                    .contains(QDir::toNativeSeparators(saved)));
    EXPECT_EQ(readFile(iniPath()), ini);
}

// One window goes through all the unusable paths in turn, so each refusal must also leave the
// program ready for the next command.
TEST_F(ProposeWindowTest, everyFileThatCannotBeUsedIsRefusedWithItsReason)
{
    ASSERT_TRUE(QDir().mkpath(dir.filePath(u"a folder.ini"_s)));
    writeFile(dir.filePath(u"empty.ini"_s), QByteArray());
    writeFile(dir.filePath(u"other.ini"_s), "[settings]\nx=1\n");
    // The heading is that of a proper file, so only the encoding can be at fault: the byte E9
    // announces a longer UTF-8 sequence, and the letter t cannot continue one.
    writeFile(dir.filePath(u"latin1.ini"_s), "I\n1000 Version\nSCENERY\n\xe9t\xe9\n");
    struct Case
    {
        QString path;
        // A default argument is lost through a function pointer, so the call below has to pass an
        // empty view where direct calls pass nothing.
        QString (*reason)(QStringView);
    };
    // A path of spaces counts as no path at all, the same as an empty one, and is not looked up as
    // a missing file.
    const Case cases[] = {
        {QString(), Localisation::Txt_RaisonSansChemin},
        {u"   "_s, Localisation::Txt_RaisonSansChemin},
        {dir.filePath(u"none.ini"_s), Localisation::Txt_RaisonAbsent},
        {dir.filePath(u"a folder.ini"_s), Localisation::Txt_RaisonDossier},
        {dir.filePath(u"empty.ini"_s), Localisation::Txt_RaisonVide},
        {dir.filePath(u"other.ini"_s), Localisation::Txt_RaisonPasSpack},
        {dir.filePath(u"latin1.ini"_s), Localisation::Txt_RaisonPasUtf8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Without this the wait would end on the message of the case before, and the count of one
        // would fail.
        dialogs.recorder.events.clear();
        field(u"TextFieldSpack"_s)->setText(c.path);
        propose();
        waitForTheAnswer();
        ASSERT_EQ(dialogs.recorder.messages().size(), 1);
        const QString message = dialogs.recorder.messages().constFirst();
        // Filled from the inside out: the path goes into the reason, and the finished reason into
        // the sentence.
        EXPECT_EQ(message, FillPlaceholders(Localisation::Txt_ProposerIniIlisible(),
                                            {FillPlaceholders(c.reason({}), {c.path})}));
        // The expected text goes through the same filling, so a mark left on both sides would pass
        // the comparison above.
        EXPECT_FALSE(message.contains(u"###"_s));
        // The reason must stand in the message itself and not in the dialog's secondary text.
        EXPECT_TRUE(dialogs.recorder.dialogs().constFirst().explanation.isEmpty());
        EXPECT_TRUE(test::idle().isIdle());
        EXPECT_TRUE(dialogs.saves.isEmpty());
    }
}

// The user's file is good but the model field points to a file never written. The command must ask
// before going on without it: the first round cancels, the second continues on the same window,
// which also shows that cancelling leaves the command usable.
TEST_F(ProposeWindowTest, aModelThatCannotBeReadIsLeftOutOnlyIfTheUserSaysSo)
{
    field(u"TextFieldMod1"_s)->setText(dir.filePath(u"gone.ini"_s));
    qobject_cast<QRadioButton*>(controlMember(window->centralWidget(), u"RdButtSrc"_s, 0))
        ->setChecked(true);
    dialogs.recorder.answers = {DialogCancel};
    propose();
    waitForTheAnswer();
    ASSERT_EQ(dialogs.recorder.messages().size(), 1);
    EXPECT_EQ(dialogs.recorder.messages().constFirst(),
              FillPlaceholders(Localisation::Txt_ProposerModeleIlisible(),
                               {FillPlaceholders(Localisation::Txt_RaisonAbsent(),
                                                 {dir.filePath(u"gone.ini"_s)})}));
    EXPECT_TRUE(test::idle().isIdle());

    // Continuer: proposed from the packs alone.
    dialogs.recorder.answers = {DialogAction};
    // Only the second round gets as far as the save dialog, so the path is queued here and not
    // before the first.
    dialogs.saveAnswers = {GetFitemAbsPath(dir.filePath(u"proposed.ini"_s), false)};
    propose();
    waitForTheRun();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(u"proposed.ini"_s)));
}

TEST_F(ProposeWindowTest, cancellingTheProgressStopsAndWritesNothing)
{
    // Queued although no save should come: if the cancelled work still reached the dialog, it
    // would write this file and the checks below would see it.
    dialogs.saveAnswers = {GetFitemAbsPath(dir.filePath(u"proposed.ini"_s), false)};
    propose();
    ASSERT_TRUE(progress());
    // Searched by type alone, so the text is checked before the click to be sure it is the cancel
    // button.
    auto* cancel = progress()->findChild<QPushButton*>();
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->text(), u"Annuler"_s);
    cancel->click();
    // Cancelling takes effect within the click, with no wait for the worker to finish.
    EXPECT_TRUE(test::idle().isIdle());
    // Lets events run for a while, so that a result arriving late from the worker has the time to
    // show itself before the checks.
    QTest::qWait(300);
    EXPECT_TRUE(dialogs.saves.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"proposed.ini"_s)));
    EXPECT_TRUE(window->texts.TextDestSpack.isEmpty());
}

// The simplest failure, on a fresh window: one message holding the reason, then idle again with no
// save dialog opened.
TEST_F(ProposeWindowTest, aFileThatCannotBeReadIsSaidAndNothingIsRead)
{
    field(u"TextFieldSpack"_s)->setText(dir.filePath(u"none.ini"_s));
    propose();
    waitForTheAnswer();
    ASSERT_EQ(dialogs.recorder.messages().size(), 1);
    EXPECT_EQ(dialogs.recorder.messages().constFirst(),
              FillPlaceholders(Localisation::Txt_ProposerIniIlisible(),
                               {FillPlaceholders(Localisation::Txt_RaisonAbsent(),
                                                 {dir.filePath(u"none.ini"_s)})}));
    EXPECT_TRUE(test::idle().isIdle());
    EXPECT_TRUE(dialogs.saves.isEmpty());
}

} // namespace
