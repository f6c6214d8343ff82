// "Installer des packs" in the window: the plan of the archives given, renames and skips planned
// again on the worker, the install behind its progress, and the new entries in "Spack Après" for
// "Sauv fichier" to write.
#include "core/files/prefsformat.h"
#include "core/reorder/reorder.h"
#include "core/text/localisation.h"
#include "features/installwindow/installwindow.h"
#include "mainwindow/winmain.h"
#include "prefs/prefsfolder.h"
#include "support/fakedesktop.h"
#include "support/fakedialogs.h"
#include "support/fixtures.h"
#include "support/guiapp.h"
#include "support/packbuilder.h"
#include "utilities/controlset.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::dis;
using kv::test::en;
using kv::test::readFile;
using kv::test::spack;
using kv::test::writeFile;

namespace {

// The values are the column numbers of the plan's table, so their order must follow that of the
// table.
enum Column { Check, Name, Tier, Size, Action, Place, Findings, Source };

// An overlay naming an object of the disabled library MisterX.
QByteArray overlayNamingMisterX()
{
    // The name is the one MisterX's library.txt exports, which ties the new airport to the
    // disabled library.
    test::DsfContent overlay;
    overlay.overlay = true;
    overlay.objects = {u"mrx/a.obj"_s};
    return test::dsfBytes(overlay);
}

// An install with an airport, a disabled library and a library named "paris"; an archive holding
// the airport LFXX, which needs the disabled library, and an airport "Paris", not the same pack as
// the library of that name.
// Public: the tables of cases work on it.
class InstallWindowTest : public ::testing::Test, public test::XPlaneFolder
{
public:
    // The install and the archive are written first, then the folder listing is taken, and only
    // then is the window opened, so held and ini describe the state before the application did
    // anything.
    void SetUp() override
    {
        writeFile(dir.filePath(u"Resources/default scenery/lib/library.txt"_s),
                  test::libraryTxt({u"EXPORT lib/x.obj x.obj"_s}));
        writeFile(pack(u"My Airport/Earth nav data/apt.dat"_s), test::aptDat({{"KAAA", {47, 11}}}));
        writeFile(pack(u"MisterX/library.txt"_s),
                  test::libraryTxt({u"EXPORT mrx/a.obj objects/a.obj"_s}));
        // The exported object really exists, so enabling MisterX is enough to mend the name.
        writeFile(pack(u"MisterX/objects/a.obj"_s), "A\n800\nOBJ\n");
        writeFile(pack(u"paris/library.txt"_s), test::LibraryTxt);
        writeIni({en(u"My Airport"_s), dis(u"MisterX"_s), en(u"paris"_s)});
        ini = readFile(iniPath());
        archive = dir.filePath(u"Downloads/Two packs.zip"_s);
        // The Downloads folder has to exist before the archive is written into it. It lies outside
        // Custom Scenery and so does not appear in held.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(archive).absolutePath()));
        // Each top folder is one pack. "Paris" differs from the installed "paris" only in letter
        // case, which makes it the conflict of the plan.
        ASSERT_TRUE(test::writeArchive(
            archive, "zip",
            {{"LFXX/Earth nav data/apt.dat", test::aptDat({{"LFXX", {47.2, 11.3}}})},
             {"LFXX/Earth nav data/+40+010/+47+011.dsf", overlayNamingMisterX()},
             {"LFXX/objects/own.dds", "texture"},
             {"Paris/Earth nav data/apt.dat", test::aptDat({{"LFPG", {49, 2.5}}})}}));
        held = heldNow();
        window = &test::openMainWindow(dialogs, desktop);
        window->findChild<QLineEdit*>(u"TextFieldSpack"_s)->setText(iniPath());
    }
    // Closes the windows before the fixture's dialogs and desktop are destroyed.
    void TearDown() override { test::closeWindows(); }

    // Lists hidden entries too, so a working folder whose name starts with a dot would show up.
    // Sorting by name lets two listings be compared directly.
    QStringList heldNow() const
    {
        return QDir(dir.filePath(u"Custom Scenery"_s))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Looked up anew at each call and null once the window is gone, which is how the tests wait
    // for it to close.
    InstallWindow* plan() const { return window->findChild<InstallWindow*>(u"WinInstall"_s); }
    // Needs an open plan, as do cell and summary: plan() is used without a null check.
    QTableWidget* table() const { return plan()->findChild<QTableWidget*>(u"TableInstall"_s); }
    QString cell(int row, Column column) const { return table()->item(row, column)->text(); }
    QString summary() const { return plan()->findChild<QLabel*>(u"LabInstallResume"_s)->text(); }
    QComboBox* views() const { return window->findChild<QComboBox*>(u"PopMenuAff"_s); }

    // The archive chosen in "Installer des packs…", and its plan shown.
    void openPlan()
    {
        // The answer is queued before the menu item is triggered, so the fake file dialog has it
        // ready when asked.
        dialogs.loadManyAnswers << QList<FolderItem>{*itemAtPath(archive)};
        test::menuItem(u"FichInstallerPacks"_s)->trigger();
        waitForPlan();
    }
    void waitForPlan() const
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return test::idle().isIdle() && plan() && plan()->isVisible(); }, 15'000));
    }
    // Waits for the plan asked by a change in the window.
    void waitForReplan() const
    {
        // The plan window is already visible at this point, so only the worker is waited for.
        ASSERT_TRUE(QTest::qWaitFor([&] { return test::idle().isIdle(); }, 15'000));
    }
    // Preview folders in the preferences folder. They exist while a plan is open and must be gone
    // once it is cancelled or installed.
    QStringList previews() const
    {
        return QDir(desktop.appData + u'/' + prefsFolderName())
            .entryList({u"Aperçu installation-*"_s}, QDir::Dirs | QDir::Hidden);
    }

    QByteArray ini;
    QString archive;
    // Names in Custom Scenery before the window was opened, the reference for showing that nothing
    // was left behind.
    QStringList held;
    test::FakeDialogs dialogs;
    test::FakeDesktop desktop;
    WinMain* window = nullptr;
};

TEST_F(InstallWindowTest, thePlanShowsEachPackOfTheArchiveAndWritesNothing)
{
    openPlan();
    ASSERT_EQ(dialogs.loads.size(), 1);
    EXPECT_EQ(dialogs.loads.constFirst().title, Localisation::Txt_InstallerChoisir());
    EXPECT_TRUE(dialogs.loads.constFirst().filter.contains(u"*.tar.gz"_s));
    ASSERT_EQ(table()->rowCount(), 2);
    EXPECT_EQ(cell(0, Name), u"LFXX"_s);
    EXPECT_EQ(cell(0, Action), u"nouveau"_s);
    EXPECT_EQ(cell(0, Tier), u"aéroport"_s);
    // My Airport was the first entry of the ini, so a pack placed above it takes that entry's
    // line, 4.
    EXPECT_EQ(cell(0, Place), u"ligne 4 : en tête de son rang, au-dessus de « My Airport »"_s);
    // What mends it, and how many names.
    EXPECT_TRUE(cell(0, Findings).startsWith(u"Activer « "_s)) << cell(0, Findings).toStdString();
    EXPECT_TRUE(cell(0, Findings).contains(u"MisterX"_s));
    // The overlay names a single object, hence one name.
    EXPECT_TRUE(cell(0, Findings).endsWith(u" : 1 nom(s)"_s));
    EXPECT_EQ(cell(0, Source), QDir::toNativeSeparators(archive) + u" › LFXX"_s);
    EXPECT_FALSE(cell(0, Size).isEmpty());
    EXPECT_EQ(table()->item(0, Check)->checkState(), Qt::Checked);
    EXPECT_TRUE(table()->item(0, Check)->flags().testFlag(Qt::ItemIsUserCheckable));
    // The airport of the library's name is a conflict, not installed until renamed.
    EXPECT_EQ(cell(1, Name), u"Paris"_s);
    EXPECT_EQ(cell(1, Action), u"conflit"_s);
    EXPECT_TRUE(cell(1, Place).contains(u"« paris » existe déjà"_s))
        << cell(1, Place).toStdString();
    EXPECT_EQ(table()->item(1, Check)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(table()->item(1, Check)->flags().testFlag(Qt::ItemIsUserCheckable));
    // The name stays editable although the row cannot be ticked, because renaming is what resolves
    // the conflict.
    EXPECT_TRUE(table()->item(1, Name)->flags().testFlag(Qt::ItemIsEditable));

    // Of the two packs only LFXX counts, since the conflict is not to be installed.
    EXPECT_TRUE(summary().startsWith(u"1 pack(s) sur 2 à installer"_s)) << summary().toStdString();
    auto* enable = plan()->findChild<QCheckBox*>(u"CaseActiverBibliotheques"_s);
    EXPECT_TRUE(enable->isVisibleTo(plan()));
    // Enabling the needed libraries is on by default; the install test switches it off in its
    // second pass.
    EXPECT_TRUE(enable->isChecked());
    EXPECT_EQ(plan()->findChild<QLabel*>(u"LabBibliothequesNecessaires"_s)->text(),
              u"Bibliothèques désactivées dont les packs ont besoin : MisterX"_s);
    EXPECT_TRUE(plan()->findChild<QPushButton*>(u"BtnInstaller"_s)->isEnabled());
    EXPECT_EQ(plan()->findChild<QLabel*>(u"LabInstallExplication"_s)->text(),
              Localisation::Txt_InstallerExplication());
    // Showing a plan must leave both the Custom Scenery folder and the ini untouched.
    EXPECT_EQ(heldNow(), held);
    EXPECT_EQ(readFile(iniPath()), ini);
}

TEST_F(InstallWindowTest, eachChangeInTheWindowIsPlannedAgain)
{
    // Each case changes the open plan, waits for the worker and then checks the table. The
    // functions take the fixture as a parameter, so the table of cases can be built without
    // capturing anything.
    const struct
    {
        const char* name;
        std::function<void(InstallWindowTest&)> change;
        std::function<void(InstallWindowTest&)> check;
    } cases[] = {
        {"a conflict renamed is new",
         [](InstallWindowTest& t) { t.table()->item(1, Name)->setText(u"Paris CDG"_s); },
         [](InstallWindowTest& t) {
             EXPECT_EQ(t.cell(1, Name), u"Paris CDG"_s);
             EXPECT_EQ(t.cell(1, Action), u"nouveau"_s);
             // The row becomes ticked by itself once the new name is free.
             EXPECT_EQ(t.table()->item(1, Check)->checkState(), Qt::Checked);
             EXPECT_TRUE(t.summary().startsWith(u"2 pack(s) sur 2"_s));
         }},
        {"a conflict renamed to a name taken is still one",
         [](InstallWindowTest& t) { t.table()->item(1, Name)->setText(u"lfxx"_s); },
         [](InstallWindowTest& t) {
             // "lfxx" collides with LFXX of the same archive: names are compared without regard to
             // case, and the reason given is another incoming pack, not an installed one.
             EXPECT_EQ(t.cell(1, Action), u"conflit"_s);
             EXPECT_TRUE(t.cell(1, Place).contains(u"un autre pack donné"_s));
         }},
        {"a rename stopped half-way leaves the plan shown",
         [](InstallWindowTest& t) {
             t.table()->item(1, Name)->setText(u"Paris CDG"_s);
             // The progress dialog has to exist as soon as setText returns, since no events are
             // processed between the change and this lookup.
             auto* progress = t.window->findChild<QProgressDialog*>(u"ProgressInstallPlan"_s);
             ASSERT_TRUE(progress);
             progress->findChild<QPushButton*>()->click();
         },
         [](InstallWindowTest& t) {
             // The typed name is dropped with the stopped plan, and the cell goes back to the name
             // of the plan still in force.
             EXPECT_EQ(t.cell(1, Name), u"Paris"_s);
             EXPECT_EQ(t.cell(1, Action), u"conflit"_s);
             EXPECT_TRUE(t.summary().startsWith(u"1 pack(s) sur 2"_s));
         }},
        {"a pack unchecked is skipped",
         [](InstallWindowTest& t) { t.table()->item(0, Check)->setCheckState(Qt::Unchecked); },
         [](InstallWindowTest& t) {
             // The unticked pack keeps its row. With the other one in conflict nothing is left to
             // install, so the button is disabled.
             EXPECT_EQ(t.cell(0, Place), Localisation::Txt_InstallerPasse());
             EXPECT_TRUE(t.summary().startsWith(u"0 pack(s) sur 2"_s));
             EXPECT_FALSE(t.plan()->findChild<QPushButton*>(u"BtnInstaller"_s)->isEnabled());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new plan for each case, so no rename or tick carries over from the one before.
        openPlan();
        c.change(*this);
        waitForReplan();
        c.check(*this);
        plan()->findChild<QPushButton*>(u"BtnAnnulerInstall"_s)->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !plan(); }, 5'000));
    }
    EXPECT_EQ(heldNow(), held);
}

TEST_F(InstallWindowTest, installingPutsThePackInPlaceAndShowsTheNewOrderUnsavedUntilSaved)
{
    // The first pass enables the needed library along with the install, the second leaves it
    // disabled.
    for (const bool enable : {true, false}) {
        SCOPED_TRACE(enable);
        if (!enable) {
            // Again from the file as it was, without the pack just installed, in a new window.
            QDir(pack(u"LFXX"_s)).removeRecursively();
            // The first window still holds the text of the earlier install, so the second pass
            // needs one that starts from the file.
            window = &test::openMainWindow(dialogs, desktop);
            window->findChild<QLineEdit*>(u"TextFieldSpack"_s)->setText(iniPath());
        }
        openPlan();
        if (!enable) {
            plan()->findChild<QCheckBox*>(u"CaseActiverBibliotheques"_s)->setChecked(false);
            waitForReplan();
        }
        // Earlier messages are cleared so that the count below covers this install only.
        dialogs.recorder.events.clear();
        plan()->findChild<QPushButton*>(u"BtnInstaller"_s)->click();
        // The plan, hidden while the packs are written, cannot be cancelled any more.
        plan()->findChild<QPushButton*>(u"BtnAnnulerInstall"_s)->click();
        // The plan window goes away when the install has finished, so both conditions mark its
        // end.
        ASSERT_TRUE(QTest::qWaitFor([&] { return test::idle().isIdle() && !plan(); }, 30'000));
        EXPECT_EQ(readFile(pack(u"LFXX/objects/own.dds"_s)), "texture");
        EXPECT_FALSE(QFileInfo::exists(pack(u"Paris"_s)));
        EXPECT_TRUE(previews().isEmpty());
        // LFXX comes first, above My Airport. Only MisterX's prefix depends on the checkbox, and
        // the conflicting Paris adds no entry.
        const QString after = spack({en(u"LFXX"_s), en(u"My Airport"_s),
                                     enable ? en(u"MisterX"_s) : dis(u"MisterX"_s), en(u"paris"_s)})
                              + u'\n';
        EXPECT_EQ(window->texts.TextDestSpack, after);
        // The source text keeps the file as read, so the differences view has both sides to
        // compare.
        EXPECT_EQ(window->texts.TextSrcSpack, QString::fromUtf8(ini));
        EXPECT_EQ(views()->currentIndex(), int(DifferencesRow));
        EXPECT_TRUE(window->textAreaText().contains(u"\n+SCENERY_PACK Custom Scenery/LFXX/\n"_s))
            << window->textAreaText().toStdString();
        // One closing message and no other dialog message.
        ASSERT_EQ(dialogs.recorder.messages().size(), 1);
        EXPECT_TRUE(dialogs.recorder.messages().constFirst().startsWith(u"1 pack(s) installé(s)"_s))
            << dialogs.recorder.messages().constFirst().toStdString();
        // The file is written by "Sauv fichier" only, from "Spack Après".
        EXPECT_EQ(readFile(iniPath()), ini);
        if (enable) {
            // The After view is chosen first, because the save is expected to write that text.
            views()->setCurrentIndex(int(View::After));
            window->ActSaveFile();
            EXPECT_EQ(QString::fromUtf8(readFile(iniPath())), after);
            // Puts the original ini back, which the second pass starts from and compares with.
            writeFile(iniPath(), ini);
        }
    }
}

TEST_F(InstallWindowTest, cancellingThePlanOrTheWritingLeavesEverythingAsItWas)
{
    // A pack big enough for the writing to be under way when stopped: random bytes, which the
    // archive cannot shrink past its bound.
    QByteArray big(8'000'000, Qt::Uninitialized);
    // A fixed seed gives the same bytes on every run.
    QRandomGenerator generator(7);
    // The generator fills 32-bit words, so the 8,000,000 bytes are passed as 2,000,000 of them.
    generator.fillRange(reinterpret_cast<quint32*>(big.data()), big.size() / 4);
    // Written to the path of the archive from SetUp, so openPlan picks up this pack instead.
    ASSERT_TRUE(
        test::writeArchive(archive, "zip",
                           {{"KBIG/Earth nav data/apt.dat", test::aptDat({{"KBIG", {40, -70}}})},
                            {"KBIG/big.bin", big}}));
    const struct
    {
        const char* name;
        std::function<void(InstallWindowTest&)> cancel;
        QStringList messages;
    } cases[] = {
        {"the plan's Annuler",
         [](InstallWindowTest& t) {
             // Cancelling the plan is silent: the case expects no message.
             t.plan()->findChild<QPushButton*>(u"BtnAnnulerInstall"_s)->click();
             ASSERT_TRUE(QTest::qWaitFor([&] { return !t.plan(); }, 5'000));
         },
         {}},
        {"the writing's Annuler",
         [](InstallWindowTest& t) {
             t.plan()->findChild<QPushButton*>(u"BtnInstaller"_s)->click();
             // The dialog is looked up straight after the click, so the install must show its
             // progress before the click returns.
             auto* progress = t.window->findChild<QDialog*>(u"ProgressInstallation"_s);
             ASSERT_TRUE(progress);
             progress->findChild<QPushButton*>(u"BtnAnnulerEcriture"_s)->click();
             // Stopping the writing closes the plan as well, so the user does not come back to it.
             ASSERT_TRUE(
                 QTest::qWaitFor([&] { return test::idle().isIdle() && !t.plan(); }, 30'000));
         },
         {Localisation::Txt_InstallerAnnule()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openPlan();
        // Without a preview here, finding none after the cancelling would prove nothing.
        ASSERT_FALSE(previews().isEmpty());
        dialogs.recorder.events.clear();
        c.cancel(*this);
        EXPECT_EQ(dialogs.recorder.messages(), c.messages);
        // The listing includes hidden entries, so a half-written folder left in Custom Scenery
        // would make it differ.
        EXPECT_EQ(heldNow(), held);
        EXPECT_TRUE(previews().isEmpty());
        EXPECT_EQ(readFile(iniPath()), ini);
        // No new order may be offered for packs that were not installed, and the view must not
        // move to the differences.
        EXPECT_TRUE(window->texts.TextDestSpack.isEmpty());
        EXPECT_NE(views()->currentIndex(), int(DifferencesRow));
    }
}

TEST_F(InstallWindowTest, archivesDroppedOnTheWindowOrItsTextAreOpenedAsPacks)
{
    auto* area = window->findChild<QPlainTextEdit*>(u"TextAreaAff"_s);
    // A scroll area receives drops on its viewport, not on itself, so the viewport is the second
    // target.
    for (QWidget* target : {static_cast<QWidget*>(window), area->viewport()}) {
        SCOPED_TRACE(target->objectName().toStdString());
        const QString text = window->textAreaText();
        QMimeData mime;
        // The web address comes first to show that it is skipped and the local archive still
        // opened.
        mime.setUrls({QUrl(u"https://example.org/other.zip"_s), QUrl::fromLocalFile(archive)});
        // A text area would normally insert dropped text. With the path present as text too, the
        // comparison below shows that the drop went to the installer instead.
        mime.setText(archive);
        const QPoint at = target->rect().center();
        // The enter event is sent before the drop, in the order of a real drag, and both must be
        // accepted.
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        EXPECT_TRUE(drop.isAccepted());
        waitForPlan();
        EXPECT_EQ(cell(0, Name), u"LFXX"_s);
        EXPECT_EQ(window->textAreaText(), text);
        plan()->findChild<QPushButton*>(u"BtnAnnulerInstall"_s)->click();
        // The next target needs the plan closed, or waitForPlan could be satisfied by the old
        // window.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !plan(); }, 5'000));
    }
    // Busy, a drop is refused.
    const IdleFlag::Work work(test::idle());
    // The work object lives to the end of the test, so the event below arrives while the
    // application is busy.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(archive)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    // The refusal already comes at the enter event, so no drop is sent.
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(InstallWindowTest, whatAnInterruptedInstallLeftIsRemovedAndNamed)
{
    const QString leftover = u".kestrolvandium-install-LFXX-abc123"_s;
    // Both moments of clean-up are covered. Each case says how the folder is met and where its
    // name must be shown: in a message at the start, in the plan's notes when packs are given.
    const struct
    {
        const char* name;
        std::function<void(InstallWindowTest&)> open;
        std::function<QString(InstallWindowTest&)> said;
    } cases[] = {
        {"at the start",
         [](InstallWindowTest& t) {
             // The preferences must be on disk before the window opens, since they tell it at the
             // start which ini, and so which Custom Scenery, to look at.
             writeFile(t.desktop.appData + u'/' + prefsFolderName() + u'/' + prefs::FileName,
                       "SceneryPack_Path :@: " + t.iniPath().toUtf8() + '\n');
             t.window = &test::openMainWindow(t.dialogs, t.desktop);
         },
         [](InstallWindowTest& t) { return t.dialogs.recorder.messages().value(0); }},
        {"when packs are given", [](InstallWindowTest& t) { t.openPlan(); },
         [](InstallWindowTest& t) {
             return t.plan()->findChild<QPlainTextEdit*>(u"TextAreaInstallNotes"_s)->toPlainText();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Created again for each case, because the case before has removed it. For the second one
        // a window is already open, so the removal has to come from opening the plan.
        writeFile(pack(leftover + u"/Earth nav data/apt.dat"_s), "half");
        dialogs.recorder.events.clear();
        c.open(*this);
        EXPECT_FALSE(QFileInfo::exists(pack(leftover)));
        EXPECT_TRUE(c.said(*this).contains(leftover)) << c.said(*this).toStdString();
        // Nothing but the leftover may have been removed.
        EXPECT_EQ(heldNow(), held);
    }
}

} // namespace
