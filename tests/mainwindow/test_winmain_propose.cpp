/*
 * Drives the model proposal through the real main window, with a temporary install on disk and
 * fakes in place of the dialogs and the desktop. SetUp writes the packs and the ini file, then
 * opens the window and fills its fields; propose triggers the menu action. The work goes on after
 * that call returns, so a test first looks at the progress dialog, then waits for the idle state
 * before it reads the results. The fakes hold the answers to give and record what was asked and
 * shown, so answers must be set before propose is called.
 */
#include "core/text/localisation.h"
#include "mainwindow/winmain.h"
#include "support/fakedesktop.h"
#include "support/fakedialogs.h"
#include "support/fixtures.h"
#include "support/guiapp.h"
#include "support/packbuilder.h"
#include "utilities/controlset.h"
#include "utilities/fncts.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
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
class ProposeWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeFile(pack(u"KSEA Demo/Earth nav data/apt.dat"_s),
                  test::aptDat({{"KSEA", {47.44, -122.3}}}));
        writeFile(pack(u"zzz_mesh/Earth nav data/+30-100/+35-095.dsf"_s),
                  test::dsfBytes({false, {u"lib/g10/a.ter"_s}, 0}));
        writeFile(pack(u"Lib/library.txt"_s), test::LibraryTxt);
        // The order is mesh, library, global airports, airport: the exact reverse of the model the
        // first test expects. A proposal that merely copied the user's order would therefore fail.
        writeFile(iniPath(), (spack({en(u"zzz_mesh"_s), en(u"Lib"_s),
                                     u"SCENERY_PACK *GLOBAL_AIRPORTS*"_s, en(u"KSEA Demo"_s)})
                              + u'\n')
                                 .toUtf8());
        window = &test::openMainWindow(dialogs, desktop);
        field(u"TextFieldSpack"_s)->setText(iniPath());
        // The model field starts empty, so a path found in it after a run was put there by the
        // proposal.
        field(u"TextFieldMod1"_s)->clear();
    }
    // Runs before the fixture's members are destroyed, so the windows close while the fakes given
    // to them and the temporary folder still exist.
    void TearDown() override { test::closeWindows(); }

    QString pack(const QString& relative) const
    {
        return dir.filePath(u"Custom Scenery/"_s + relative);
    }
    QString iniPath() const { return dir.filePath(u"Custom Scenery/scenery_packs.ini"_s); }
    QLineEdit* field(const QString& name) const { return window->findChild<QLineEdit*>(name); }
    // Looked up afresh at each call because the dialog comes and goes: null means that no progress
    // is shown, which the tests rely on before and after a run.
    QProgressDialog* progress() const
    {
        return window->findChild<QProgressDialog*>(u"ProgressProposer"_s);
    }
    void propose() const { test::menuItem(u"FichProposerModele"_s)->trigger(); }

    QTemporaryDir dir;
    test::FakeDialogs dialogs;
    test::FakeDesktop desktop;
    WinMain* window = nullptr;
};

TEST_F(ProposeWindowTest, theModelIsSavedWhereTheUserSaysThenRunWithTheReportShown)
{
    const QString saved = dir.filePath(u"proposed.ini"_s);
    dialogs.saveAnswers = {GetFitemAbsPath(saved, false)};
    propose();
    ASSERT_TRUE(progress()) << "the progress shows while the packs are read";
    EXPECT_FALSE(test::idle().isIdle());
    // Both conditions are needed: being idle alone does not show that the run has filled its
    // output text. The lambda is polled while events are processed, for at most 15 seconds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return test::idle().isIdle() && !window->texts.TextDestSpack.isEmpty(); }, 15'000));

    // Saved where asked, starting from the data folder.
    ASSERT_EQ(dialogs.saves.size(), 1);
    EXPECT_EQ(dialogs.saves.constFirst().initial->name(), u"Modèle proposé.ini"_s);
    // Without this check, the comparison below could pass with a null folder on both sides.
    ASSERT_TRUE(Fncts::DossAppData);
    EXPECT_EQ(dialogs.saves.constFirst().initial->parent(), Fncts::DossAppData);
    const QString model = spack({en(u"KSEA Demo"_s), u"SCENERY_PACK *GLOBAL_AIRPORTS*"_s,
                                 en(u"Lib"_s), en(u"zzz_mesh"_s)})
                          + u'\n';
    EXPECT_EQ(readFile(saved), model.toUtf8());
    // It became the model, and the run showed the user's file in its order.
    EXPECT_EQ(field(u"TextFieldMod1"_s)->text(), saved);
    EXPECT_TRUE(
        qobject_cast<QRadioButton*>(controlMember(window->centralWidget(), u"RdButtSrc"_s, 0))
            ->isChecked());
    // The user's file holds the same four lines as the model, so running it against the model must
    // give the model's own text.
    EXPECT_EQ(window->texts.TextDestSpack, model);
    // The report: each pack with its tier and evidence.
    ASSERT_FALSE(dialogs.recorder.dialogs().isEmpty());
    const auto& report = dialogs.recorder.dialogs().constFirst();
    // The count is 4 although three folders were written, because the *GLOBAL_AIRPORTS* line
    // counts as a pack too.
    EXPECT_TRUE(report.message.startsWith(u"Un modèle est proposé pour 4 packs, avec 0 "_s))
        << report.message.toStdString();
    EXPECT_TRUE(report.explanation.contains(
        u"aéroport \u2014 SCENERY_PACK Custom Scenery/KSEA Demo/ \u2014 apt.dat : KSEA"_s))
        << report.explanation.toStdString();
    EXPECT_FALSE(progress());
}

TEST_F(ProposeWindowTest, cancellingTheProgressStopsAndWritesNothing)
{
    dialogs.saveAnswers = {GetFitemAbsPath(dir.filePath(u"proposed.ini"_s), false)};
    propose();
    ASSERT_TRUE(progress());
    // No object name is given, so this takes whichever push button is found first; the text check
    // below makes sure it is the cancel button.
    auto* cancel = progress()->findChild<QPushButton*>();
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->text(), u"Annuler"_s);
    cancel->click();
    EXPECT_TRUE(test::idle().isIdle());
    // Processes events for 300 ms, so that a result still on its way would have time to open the
    // save dialog or write the file before the checks below.
    QTest::qWait(300);
    EXPECT_TRUE(dialogs.saves.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"proposed.ini"_s)));
    EXPECT_TRUE(window->texts.TextDestSpack.isEmpty());
}

TEST_F(ProposeWindowTest, aFileThatCannotBeReadIsSaidAndNothingIsRead)
{
    // Replaces the path set by SetUp with one that was never created. The refusal must come before
    // any progress dialog, and the checks run with no wait because the message is expected by the
    // time propose returns.
    field(u"TextFieldSpack"_s)->setText(dir.filePath(u"none.ini"_s));
    propose();
    EXPECT_FALSE(progress());
    ASSERT_EQ(dialogs.recorder.messages().size(), 1);
    EXPECT_EQ(dialogs.recorder.messages().constFirst(), Localisation::Txt_ProposerIniIlisible());
    EXPECT_TRUE(test::idle().isIdle());
    EXPECT_TRUE(dialogs.saves.isEmpty());
}

} // namespace
