// "Vérifier les bibliothèques" in the window: the check on the worker, its report, and the needed
// libraries switched on in the text shown, nothing saved.
#include "core/text/localisation.h"
#include "features/reportwindow/reportwindow.h"
#include "mainwindow/winmain.h"
#include "support/fakedesktop.h"
#include "support/fakedialogs.h"
#include "support/fixtures.h"
#include "support/guiapp.h"
#include "support/packbuilder.h"
#include "utilities/controlset.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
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

// A whole ini line, given to writeIni as it stands; the report must show the same line as the
// entry to enable.
const QString MisterXOff = u"SCENERY_PACK_DISABLED Custom Scenery/MisterX/"_s;

// Starts each test from an ini with Airport enabled and MisterX disabled. The two object names
// given to writeCheckPacks lead to the two report rows: mrx/a.obj is mended by enabling MisterX,
// gone/b.obj stays missing.
class CheckWindowTest : public ::testing::Test, protected test::XPlaneFolder
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::writeCheckPacks(dir.path(), {u"mrx/a.obj"_s, u"gone/b.obj"_s}));
        writeIni({en(u"Airport"_s), MisterXOff});
        // The bytes on disk before any check, compared at the end of the tests to show that the
        // file was not written.
        ini = readFile(iniPath());
        window = &test::openMainWindow(dialogs, desktop);
        field(u"TextFieldSpack"_s)->setText(iniPath());
        // The model is a local file: no run here fetches anything.
        qobject_cast<QRadioButton*>(controlMember(window->centralWidget(), u"RdButtSrc"_s, 0))
            ->setChecked(true);
    }
    // Runs before the fixture's members are destroyed, so the windows close while dialogs and
    // desktop still exist.
    void TearDown() override { test::closeWindows(); }

    QLineEdit* field(const QString& name) const { return window->findChild<QLineEdit*>(name); }
    ReportWindow* report() const
    {
        return window->findChild<ReportWindow*>(u"WinRapportBibliotheques"_s);
    }
    // Returns void because the ASSERT macros need it. On a second call the report can still be
    // visible from the first, so the idle flag is what waits for the new check.
    void check() const
    {
        test::menuItem(u"FichVerifBibliotheques"_s)->trigger();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return test::idle().isIdle() && report() && report()->isVisible(); }, 15'000));
    }

    QByteArray ini;
    test::FakeDialogs dialogs;
    test::FakeDesktop desktop;
    // Points to the window that openMainWindow returns by reference; the fixture does not delete
    // it.
    WinMain* window = nullptr;
};

TEST_F(CheckWindowTest, theReportListsEachPackStatusAndFamilyAndFiltersByStatus)
{
    check();
    const QAbstractItemModel* table = report()->findChild<QTableView*>(u"TableRapport"_s)->model();
    ASSERT_EQ(table->rowCount(), 2);
    // Reads through the view's own model, so row numbers count the rows left by the filter.
    const auto cell = [&](int row, int column) {
        return table->index(row, column).data().toString();
    };
    // A row per pack and thing to do, the entry to enable in a column of its own.
    QStringList rows;
    // The five columns are pack, thing to do, status, number of names and entry to enable. Rows
    // are looked up by content, so their order is left open.
    for (int row = 0; row < 2; ++row)
        rows << QStringList{cell(row, 0), cell(row, 1), cell(row, 2), cell(row, 3), cell(row, 4)}
                    .join(u'|');
    EXPECT_TRUE(rows.contains(u"Airport"_s
                              + u"|Activer « MisterX »|bibliothèque désactivée|1|"
                                u"SCENERY_PACK_DISABLED Custom Scenery/MisterX/"_s))
        << rows.join(u'\n').toStdString();
    // Nothing in the ini can be enabled for this one, so the last column is empty and the joined
    // row ends with the separator.
    EXPECT_TRUE(rows.contains(
        u"Airport"_s
        + u"|Installer la bibliothèque « gone » ou fichier absent du pack|manquant|1|"_s));
    // Both rows belong to Airport, so the summary counts one pack, not two.
    EXPECT_TRUE(report()
                    ->findChild<QLabel*>(u"LabRapportResume"_s)
                    ->text()
                    .startsWith(u"1 pack(s) sur 2"_s));
    auto* statuses = report()->findChild<QComboBox*>(u"PopMenuFiltre"_s);
    ASSERT_TRUE(statuses);
    statuses->setCurrentText(u"manquant"_s);
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(cell(0, 2), u"manquant"_s);
    // The first entry of the list is the one that shows every status.
    statuses->setCurrentIndex(0);
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_EQ(readFile(iniPath()), ini);
}

TEST_F(CheckWindowTest, theNeededLibrariesAreSwitchedOnInOneUndoableEditAndNothingIsSaved)
{
    check();
    auto* enable = report()->findChild<QPushButton*>(u"BtnActiverBibliotheques"_s);
    ASSERT_TRUE(enable);
    EXPECT_TRUE(enable->isEnabled());
    enable->click();
    // No run yet: the file as read, in "Spack Avant".
    auto* popup = window->findChild<QComboBox*>(u"PopMenuAff"_s);
    EXPECT_EQ(popup->currentIndex(), int(View::Before));
    // The whole expected text: only MisterX's prefix changes, and the order stays.
    const QString enabled = spack({en(u"Airport"_s), en(u"MisterX"_s)}) + u'\n';
    EXPECT_EQ(window->textAreaText(), enabled);
    // The edit must reach the stored text as well as the text area, or the two would disagree.
    EXPECT_EQ(window->texts.TextSrcSpack, enabled);
    ASSERT_FALSE(dialogs.recorder.messages().isEmpty());
    EXPECT_TRUE(dialogs.recorder.messages().constLast().startsWith(u"1 bibliothèque(s)"_s));
    // The report follows the text shown: the mended row is gone, and nothing is left to enable.
    const QAbstractItemModel* table = report()->findChild<QTableView*>(u"TableRapport"_s)->model();
    // The row count is awaited too, because the idle flag alone could be true before the new check
    // begins.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return test::idle().isIdle() && table->rowCount() == 1; }, 15'000));
    EXPECT_EQ(table->index(0, 2).data().toString(), u"manquant"_s);
    EXPECT_FALSE(enable->isEnabled());
    EXPECT_EQ(enable->text(), u"Aucune bibliothèque à activer"_s);
    EXPECT_TRUE(report()
                    ->findChild<QLabel*>(u"LabRapportResume"_s)
                    ->text()
                    .startsWith(u"D'après le texte affiché, non enregistré : 1 pack(s) sur 2 ont "
                                u"des noms qui ne se chargent pas : 1 manquant(s), 0 dans"_s));
    // One Ctrl+Z takes it back.
    auto* area = window->findChild<QPlainTextEdit*>(u"TextAreaAff"_s);
    area->setFocus();
    QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
    // A single undo must restore the whole text, so the change has to be made as one edit.
    EXPECT_EQ(window->textAreaText(), QString::fromUtf8(ini));
    EXPECT_EQ(readFile(iniPath()), ini);

    // After a run, in "Spack Après".
    writeFile(dir.filePath(u"model.ini"_s), ini);
    // The model is a copy of the ini itself, so the run has nothing to fetch.
    field(u"TextFieldMod1"_s)->setText(dir.filePath(u"model.ini"_s));
    window->findChild<QAbstractButton*>(u"BtnRun"_s)->click();
    // The destination text is empty until a run fills it, which marks the end of this one.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return test::idle().isIdle() && !window->texts.TextDestSpack.isEmpty(); }, 15'000));
    // Checked again, the run's text needs the library again.
    check();
    // This is the button found after the first check, so the test relies on the report window
    // being reused, not rebuilt.
    ASSERT_TRUE(enable->isEnabled());
    enable->click();
    EXPECT_EQ(popup->currentIndex(), int(View::After));
    EXPECT_EQ(window->texts.TextDestSpack, enabled);
    EXPECT_EQ(readFile(iniPath()), ini);
}

TEST_F(CheckWindowTest, aNewReportIsUnfilteredAndTabGoesFromControlToControl)
{
    check();
    auto* search = report()->findChild<QLineEdit*>(u"TextFieldFiltre"_s);
    // Matches no row, so the second check has a filter to clear.
    QTest::keyClicks(search, u"nothing like this"_s);
    auto* count = report()->findChild<QLabel*>(u"LabRapportNombre"_s);
    EXPECT_EQ(count->text(), u"0 lignes affichées sur 2"_s);
    check();
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_EQ(count->text(), u"2 lignes affichées sur 2"_s);

    // Tab leaves the table and reaches every button; Shift+Tab goes back.
    auto* table = report()->findChild<QTableView*>(u"TableRapport"_s);
    table->setFocus();
    // With a current cell set, a table that used Tab to move between cells would keep the focus
    // and fail the test below.
    table->setCurrentIndex(table->model()->index(0, 0));
    QStringList reached;
    QWidget* at = table;
    // Twelve presses are a ceiling that leaves room to go round the controls; which ones are
    // reached is checked, not their order.
    for (int press = 0; press < 12; ++press) {
        QTest::keyClick(at, Qt::Key_Tab);
        // Gives the child that last took the focus inside the report, even if the window is not
        // the active one.
        at = report()->focusWidget();
        ASSERT_TRUE(at);
        reached << at->objectName();
    }
    EXPECT_TRUE(reached.contains(u"BtnFermer"_s)) << reached.join(u' ').toStdString();
    EXPECT_TRUE(reached.contains(u"BtnActiverBibliotheques"_s));
    EXPECT_TRUE(reached.contains(u"TextFieldFiltre"_s));
    EXPECT_NE(reached.constFirst(), u"TableRapport"_s);
    table->setFocus();
    // Qt reports Shift+Tab as its own key, Key_Backtab.
    QTest::keyClick(table, Qt::Key_Backtab);
    EXPECT_NE(report()->focusWidget(), table);
    // Ctrl+Tab moves inside the table.
    table->setFocus();
    table->setCurrentIndex(table->model()->index(0, 0));
    QTest::keyClick(table, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(report()->focusWidget(), table);
    // From column 0 the current cell moves to column 1 while the table keeps the focus.
    EXPECT_EQ(table->currentIndex().column(), 1);
}

} // namespace
