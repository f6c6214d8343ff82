/*
 * Drives the main window through start-up, saving, closing and file selection, with fake dialogs
 * and a fake desktop in place of the platform's. A typical test lays files under the fake data
 * folder, opens the window, acts on its controls, then compares the recorded messages and beeps,
 * the geometry and the bytes left in the preferences file. Part of the state lives outside the
 * fixture, in the idle object, test::state() and the statics of Fncts, so SetUp resets some of it
 * and is called again when one test starts the program several times. A user's close that saves
 * returns false and leaves the quit timer running; many tests stop that timer before going on.
 */
#include "core/files/prefsformat.h"
#include "core/text/localisation.h"
#include "mainwindow/winmain.h"
#include "prefs/prefsfolder.h"
#include "support/fakedesktop.h"
#include "support/fakedialogs.h"
#include "support/fixtures.h"
#include "support/guiapp.h"
#include "utilities/controlset.h"
#include "utilities/fncts.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::en;
using kv::test::readFile;
using kv::test::spack;
using kv::test::writeFile;

namespace {

class LifecycleTest : public ::testing::Test
{
protected:
    // The idle object and the two statics outlive a fixture. Without this reset, a start that
    // fails would still find AinitProg true from the previous test, and DossAppData would point
    // into that test's folder.
    void SetUp() override
    {
        test::idle().setIdleQuietly(false);
        Fncts::AinitProg = false;
        Fncts::DossAppData = std::nullopt;
    }
    // The windows are closed here because dialogs and desktop, handed to the window by open(), are
    // members of the fixture and are destroyed soon after TearDown returns.
    void TearDown() override { test::closeWindows(); }

    WinMain* open() { return &test::openMainWindow(dialogs, desktop); }
    // Built anew at each call, so the path follows desktop.appData if a test changes it. It says
    // where the file goes, not that the file or its folder exists.
    QString prefsFile() const
    {
        return desktop.appData + u'/' + prefsFolderName() + u'/' + prefs::FileName;
    }
    // Found by object name; findChild gives null when no child has the name, so the names used in
    // these tests have to follow those of the window.
    static QTimer* quitTimer(WinMain* w) { return w->findChild<QTimer*>(u"TimerQuit"_s); }
    static QLineEdit* field(WinMain* w, const QString& name)
    {
        return w->findChild<QLineEdit*>(name);
    }

    // Records messages, beeps and internal errors, and plays back the answers a test has queued.
    // The records pile up over several starts, so tests that reopen the window clear them in
    // between.
    test::FakeDialogs dialogs;
    // Supplies the folders, the screen and the keyboard modifiers, and notes what was opened or
    // revealed. Whatever start-up reads has to be set before open().
    test::FakeDesktop desktop;
};

TEST_F(LifecycleTest, aSecondCopyWithTheSameDataFolderSaysSoAndLeavesThePreferencesAlone)
{
    const QString folder = desktop.appData + u'/' + prefsFolderName();
    ASSERT_TRUE(QDir().mkpath(folder));
    // Known content, so that both reading by the second copy and any write by it can be told apart
    // from the first copy's text.
    writeFile(prefsFile(), "SceneryPack_Path :@: /first/scenery_packs.ini\n");
    // The first copy, still running.
    QLockFile first(folder + u'/' + prefs::LockName);
    // Zero means no waiting. The lock belongs to this very process, which is alive, so the
    // window's own attempt on the same file has to fail as it would against another running copy.
    ASSERT_TRUE(first.tryLock(0));

    WinMain* w = open();
    EXPECT_EQ(dialogs.recorder.messages(), QStringList{Localisation::Txt_DejaOuvert()});
    EXPECT_EQ(field(w, u"TextFieldSpack"_s)->text(), u"/first/scenery_packs.ini"_s);
    // The field now differs from the file: if this copy saved on closing, the comparison below
    // would find the second path.
    field(w, u"TextFieldSpack"_s)->setText(u"/second/scenery_packs.ini"_s);
    EXPECT_FALSE(w->close());
    EXPECT_EQ(readFile(prefsFile()), QByteArray("SceneryPack_Path :@: /first/scenery_packs.ini\n"));
    // Stopped so that it can't fire while later events are processed and act on a window that the
    // test is done with.
    quitTimer(w)->stop();
    test::closeWindows();

    // Once the first copy is gone, whatever its lock says, the next start owns the preferences.
    first.unlock();
    // A process that has run and ended gives a process id that was real and is now dead, where an
    // invented number might belong to something still running.
    QProcess gone;
    gone.start(u"/bin/true"_s, {});
    ASSERT_TRUE(gone.waitForStarted());
    // Read before waitForFinished, because QProcess answers 0 once the program has ended.
    const qint64 deadPid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    // Process id, application name and host name, one per line, as QLockFile writes them. The host
    // has to be this machine's: an id can be checked only where it was issued, and a lock from
    // another host could not be judged stale by its dead process.
    writeFile(folder + u'/' + prefs::LockName, (QString::number(deadPid) + u"\nkestrolvandium\n"_s
                                                + QSysInfo::machineHostName() + u'\n')
                                                   .toUtf8());
    // The message of the first start is still in the recorder and would otherwise fail the check
    // that this start says nothing.
    dialogs.recorder.events.clear();
    // Puts the shared state back as before a first start; the fixture's files and fakes stay as
    // they are.
    SetUp();
    w = open();
    EXPECT_TRUE(dialogs.recorder.messages().isEmpty())
        << dialogs.recorder.messages().join(u'|').toStdString();
    field(w, u"TextFieldSpack"_s)->setText(u"/second/scenery_packs.ini"_s);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(readFile(prefsFile()).contains("SceneryPack_Path :@: /second/scenery_packs.ini\n"));
    quitTimer(w)->stop();
}

TEST_F(LifecycleTest, aLockThatNoCopyHoldsIsSaidAsWhatItIsAndThePreferencesAreStillWritten)
{
    // A folder where the lock file goes: no other copy is open, whatever the lock cannot be.
    const QString folder = desktop.appData + u'/' + prefsFolderName();
    const QString lock = folder + u'/' + prefs::LockName;
    // Creates the preferences folder and, inside it, a folder bearing the lock's name. No lock
    // file can then be made there, though the preferences file beside it can still be written.
    ASSERT_TRUE(QDir().mkpath(lock));
    WinMain* w = open();
    // The French text is spelled out rather than taken from Localisation, so the check covers the
    // wording, the native separators of the path and the reason in the middle.
    EXPECT_EQ(dialogs.recorder.messages(),
              QStringList{u"Le verrou des préférences “"_s + QDir::toNativeSeparators(lock)
                          + u"” n'a pas pu être posé : un dossier porte ce nom. Aucune autre "
                            u"copie de Kestrolvandium ne le tient ; les préférences seront "
                            u"enregistrées en fermant si le dossier le permet."_s});
    field(w, u"TextFieldSpack"_s)->setText(u"/only/scenery_packs.ini"_s);
    // Unlike with a real second copy, this close does save: failing to take the lock isn't enough
    // to give up the preferences, someone else has to hold it.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(readFile(prefsFile()).contains("SceneryPack_Path :@: /only/scenery_packs.ini\n"));
    quitTimer(w)->stop();
}

#ifdef Q_OS_UNIX
TEST_F(LifecycleTest, aLinkInTheLocksPlaceIsNeitherWrittenThroughNorTakenForAnotherCopy)
{
    const QString folder = desktop.appData + u'/' + prefsFolderName();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString elsewhere = desktop.appData + u"/elsewhere.txt"_s;
    writeFile(elsewhere, "someone else's file\n");
    // The target exists and holds ordinary text. Following the link would either overwrite that
    // file or take its text for the details of a running copy.
    ASSERT_TRUE(QFile::link(elsewhere, folder + u'/' + prefs::LockName));
    WinMain* w = open();
    ASSERT_EQ(dialogs.recorder.messages().size(), 1);
    EXPECT_TRUE(dialogs.recorder.messages().constFirst().contains(
        u"ce fichier n'est pas un verrou lisible"_s))
        << dialogs.recorder.messages().constFirst().toStdString();
    EXPECT_FALSE(w->close());
    // Compared after the close, so that both the start and the save have had their occasion to
    // write through the link.
    EXPECT_EQ(readFile(elsewhere), QByteArray("someone else's file\n"));
    EXPECT_TRUE(QFileInfo::exists(prefsFile()));
    quitTimer(w)->stop();
}
#endif

TEST_F(LifecycleTest, theScreenMustExceedTheMinimumByAtLeastSixty)
{
    struct Case
    {
        QSize screen;
        bool starts;
    };
    // 780 x 460 is the smallest screen accepted. One pixel less in width (779) or in height (459)
    // stops the start, and each is tried with the other dimension at its limit so that neither
    // check can hide behind the other.
    for (const Case c :
         {Case{{780, 460}, true}, Case{{779, 460}, false}, Case{{780, 459}, false}}) {
        // Needed in each round: the first case leaves AinitProg true, and the two that must fail
        // would then seem to have started.
        SetUp();
        dialogs.recorder.events.clear();
        desktop.screen = c.screen;
        WinMain* w = open();
        EXPECT_EQ(Fncts::AinitProg, c.starts) << c.screen.width() << "x" << c.screen.height();
        if (!c.starts) {
            ASSERT_EQ(dialogs.recorder.dialogs().size(), 1);
            const MessageBoxRequest stop = dialogs.recorder.dialogs().constFirst();
            EXPECT_EQ(stop.message,
                      u"Error ! Please contact the authors.\n \nThe screen size is too small."_s);
            EXPECT_EQ(stop.actionCaption, u"Quitter"_s);
            EXPECT_EQ(stop.icon, IconStop);
            EXPECT_TRUE(test::state().DrapOkQuit); // closing, through the quit timer
            EXPECT_TRUE(quitTimer(w)->isActive());
            // This also covers the first round, whose window did start: leaving it without a
            // user's close must not have saved anything.
            EXPECT_FALSE(QFileInfo::exists(prefsFile()));
        }
        quitTimer(w)->stop();
    }
}

TEST_F(LifecycleTest, withoutAPreferencesFolderTheProgramStopsAndWritesNothing)
{
    // A file where the data folder should be, then a data folder that cannot be written.
    writeFile(desktop.home.filePath(u"blocker"_s), "a file where the data folder should be");
    const QString readOnly = desktop.home.filePath(u"read-only"_s);
    ASSERT_TRUE(QDir().mkpath(readOnly));
    // Reading and entering stay allowed but nothing can be created inside, so the failure comes
    // from making the preferences folder and not from finding its parent.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Whoever may write anywhere (root) cannot be stopped by permissions.
    const bool permissionsHold = !QDir(readOnly).mkdir(u"probe"_s);

    // The blocker is a plain file, so no folder can exist below it whatever the rights. That case
    // therefore runs for root too, for whom the read-only one is skipped.
    for (const QString& appData : {desktop.home.filePath(u"blocker"_s), readOnly}) {
        if (appData == readOnly && !permissionsHold)
            continue;
        SetUp();
        dialogs.recorder.events.clear();
        desktop.appData = appData;
        WinMain* w = open();
        EXPECT_FALSE(Fncts::AinitProg);
        // One stop message, and no internal error before it.
        EXPECT_TRUE(dialogs.recorder.internalErrors().isEmpty()) << appData.toStdString();
        EXPECT_EQ(dialogs.recorder.messages(),
                  QStringList{u"Error ! Please contact the authors.\n \nImpossible to create the "
                              u"Preferences folder."_s});
        EXPECT_EQ(dialogs.recorder.beeps(), 1);
        // SetUp emptied it, and a failed start has to leave it so: a later save would otherwise
        // have a folder to write to.
        EXPECT_FALSE(Fncts::DossAppData.has_value());
        EXPECT_TRUE(quitTimer(w)->isActive());
    }
    QFile::setPermissions(readOnly,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(LifecycleTest, theFirstRunCreatesTheFolderAndPlacesTheWindowByDefault)
{
    WinMain* w = open();
    EXPECT_TRUE(Fncts::AinitProg);
    EXPECT_TRUE(QFileInfo(desktop.appData + u'/' + prefsFolderName()).isDir());
    // The default place, which other tests also expect when the stored one is damaged or doesn't
    // fit: 30 from the left, 60 from the top, reaching x = 1890 and y = 1080.
    EXPECT_EQ(w->geometry(), QRect(30, 60, 1860, 1020));
    EXPECT_EQ(field(w, u"TextFieldSpack"_s)->text(), QString());
    // A missing preferences file is normal on a first run, so there is no message, beep or
    // internal error.
    EXPECT_TRUE(dialogs.recorder.events.isEmpty());
}

TEST_F(LifecycleTest, theFirstRunFillsInTheFileOfTheNewestRecordedXPlane)
{
    // X-Plane 12 recorded twice (the first one gone since), X-Plane 11 once.
    const QString xp12 = desktop.home.filePath(u"X-Plane 12"_s);
    const QString xp11 = desktop.home.filePath(u"X-Plane 11"_s);
    // Both installs get a usable file, so the choice has to come from the version and not from one
    // of them being absent.
    for (const QString& folder : {xp12, xp11})
        writeFile(folder + u"/Custom Scenery/scenery_packs.ini"_s, "I\n1000 Version\nSCENERY\n");
    // The vanished folder comes first in the list. Taking the first line blindly would give a path
    // that doesn't exist; it has to be passed over for the second line.
    writeFile(desktop.xplanePrefs + u"/x-plane_install_12.txt"_s,
              (desktop.home.filePath(u"Gone"_s) + u'\n' + xp12 + u'\n').toUtf8());
    writeFile(desktop.xplanePrefs + u"/x-plane_install_11.txt"_s, xp11.toUtf8());

    WinMain* w = open();
    EXPECT_EQ(field(w, u"TextFieldSpack"_s)->text(),
              QDir::toNativeSeparators(xp12 + u"/Custom Scenery/scenery_packs.ini"_s));
    EXPECT_TRUE(dialogs.recorder.events.isEmpty());
    test::closeWindows();

    // Once the preferences exist, they alone say what the field holds.
    writeFile(prefsFile(), "SceneryPack_Path :@: \n");
    // The install records are still on disk and the stored path is empty. The field staying empty
    // shows that an empty stored value counts as the user's choice and doesn't bring the search
    // back.
    Fncts::AinitProg = false;
    w = open();
    EXPECT_EQ(field(w, u"TextFieldSpack"_s)->text(), QString());
}

TEST_F(LifecycleTest, anOlderPreferencesFolderIsTakenOver)
{
    // The older folder lies under prefsRoot, outside the data folder that prefsFile() uses. Its
    // disappearance below shows that it is moved, not copied.
    writeFile(desktop.prefsRoot + u"/Kestrolvandium/"_s + prefs::FileName,
              "SceneryPack_Path :@: /old/scenery_packs.ini\n");
    WinMain* w = open();
    EXPECT_EQ(field(w, u"TextFieldSpack"_s)->text(), u"/old/scenery_packs.ini"_s);
    EXPECT_FALSE(QFileInfo::exists(desktop.prefsRoot + u"/Kestrolvandium"_s));
}

TEST_F(LifecycleTest, aUserCloseWhileIdleSavesOnceThenQuitsThroughTheTimer)
{
    WinMain* w = open();
    field(w, u"TextFieldSpack"_s)->setText(u"/x/Custom Scenery/scenery_packs.ini"_s);
    // Index 1 of the control set is what the file stores as "Source Model :@: 1", so the index is
    // part of the saved format.
    qobject_cast<QRadioButton*>(controlMember(w->centralWidget(), u"RdButtSrc"_s, 1))
        ->setChecked(true);
    w->findChild<QCheckBox*>(u"ChBoxArchiv"_s)->setChecked(true);
    w->setGeometry(100, 120, 900, 700);
    // Two entries, to show that they share one line separated by a tab: "notes.txt", tab,
    // "colour".
    test::state().TabSpecA.org = {u"notes.txt"_s, u"colour"_s};

    // False means that this close event was refused, not that closing failed. The window stays up,
    // the state turns busy and the quit flag and timer carry on from there.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(test::state().DrapOkQuit);
    EXPECT_FALSE(test::idle().isIdle());
    EXPECT_TRUE(quitTimer(w)->isActive());
    // Kept for the second half of the test, which overwrites the file with a marker and puts these
    // bytes back before reopening.
    const QByteArray saved = readFile(prefsFile());
    // Left, top, width and height in that order, on the first line of the file.
    EXPECT_TRUE(saved.startsWith("Fenetre WinMain :@: 100,120,900,700\n"));
    EXPECT_TRUE(saved.contains("Source Model :@: 1\n"));
    EXPECT_TRUE(saved.contains("Archiv Old File :@: True\n"));
    EXPECT_TRUE(saved.contains("TabSpecAorg :@: notes.txt\tcolour\n"));

    // The application's quit then closes the window for good, without writing again.
    writeFile(prefsFile(), "untouched");
    // False here means that the quit isn't held back, since the save has been done. The marker in
    // the file would be lost if this call saved again.
    EXPECT_FALSE(w->Event_CancelClosing(true));
    EXPECT_EQ(readFile(prefsFile()), QByteArray("untouched"));

    // The second start restores what the first one saved.
    quitTimer(w)->stop();
    writeFile(prefsFile(), saved);
    WinMain* again = open();
    EXPECT_EQ(field(again, u"TextFieldSpack"_s)->text(), u"/x/Custom Scenery/scenery_packs.ini"_s);
    EXPECT_TRUE(
        qobject_cast<QRadioButton*>(controlMember(again->centralWidget(), u"RdButtSrc"_s, 1))
            ->isChecked());
    EXPECT_TRUE(again->findChild<QCheckBox*>(u"ChBoxArchiv"_s)->isChecked());
    EXPECT_EQ(again->geometry(), QRect(100, 120, 900, 700));
}

TEST_F(LifecycleTest, aPreferencesFileThatCannotBeWrittenIsReportedAndKeptWhole)
{
    WinMain* w = open();
    // Made after the start, which leaves no preferences file on a first run; had it done so,
    // mkpath would fail and the test would stop here.
    ASSERT_TRUE(QDir().mkpath(prefsFile())); // a folder where the file should go
    w->close();
    EXPECT_EQ(
        dialogs.recorder.internalErrors(),
        QStringList{
            u"Error ! Please contact the authors.\nPrefsSauver, problem while writing file!"_s});
    EXPECT_EQ(dialogs.recorder.beeps(), 3);
    // The folder in the way is neither removed nor replaced, and the failed save doesn't hold up
    // the quit.
    EXPECT_TRUE(QFileInfo(prefsFile()).isDir());
    EXPECT_TRUE(test::state().DrapOkQuit); // the quit goes on
}

#ifdef Q_OS_UNIX
TEST_F(LifecycleTest, aFifoInThePreferencesPlaceIsNeverWaitedOn)
{
    // mkfifo doesn't create missing parents, and the window that would make the preferences folder
    // isn't open yet.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(prefsFile()).absolutePath()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(prefsFile()).constData(), 0600), 0);
    open(); // would wait for a writer for ever if it opened the FIFO
    // Filtered and counted instead of compared whole, so the test asks for just one report of this
    // failure and accepts other entries in the list.
    EXPECT_TRUE(dialogs.recorder.internalErrors()
                    .filter(u"PrefsCharger, problem while reading file!"_s)
                    .size()
                == 1)
        << dialogs.recorder.internalErrors().join(u'\n').toStdString();
}

TEST_F(LifecycleTest, aLinkInThePreferencesPlaceIsReplacedNeverWrittenThrough)
{
    WinMain* w = open();
    const QString elsewhere = desktop.appData + u"/elsewhere.txt"_s;
    writeFile(elsewhere, "someone else's file\n");
    // QFile::link fails when the name is already taken, so the place is cleared in case a file is
    // there.
    QFile::remove(prefsFile());
    ASSERT_TRUE(QFile::link(elsewhere, prefsFile()));
    field(w, u"TextFieldSpack"_s)->setText(u"/mine/scenery_packs.ini"_s);
    EXPECT_FALSE(w->close());
    EXPECT_EQ(readFile(elsewhere), QByteArray("someone else's file\n"));
    // After the save the name belongs to a regular file with the new path in it, while the former
    // target keeps its text.
    EXPECT_FALSE(QFileInfo(prefsFile()).isSymLink());
    EXPECT_TRUE(readFile(prefsFile()).contains("SceneryPack_Path :@: /mine/scenery_packs.ini\n"));
    quitTimer(w)->stop();
}
#endif

TEST_F(LifecycleTest, garbageInThePreferencesFileStartsWithTheDefaults)
{
    // Known keys with values no setting can hold: the first number exceeds 64 bits, 123456789012
    // exceeds 32 bits, and 1e999 is beyond a double. The _ba literal carries its length, so the
    // zero byte in the last line doesn't cut the text short.
    QByteArray garbage = "Fenetre WinMain :@: 99999999999999999999,-7e300,abc,\xFF\xFE\n"
                         "Source Model :@: 123456789012\n"
                         "WspecAheight :@: 1e999\n"
                         "\x00\x01\x02 :@: :@: :@:\n"_ba;
    // 7919 is odd, so any 256 consecutive steps give each byte value once, zero and line breaks
    // included. 5000 bytes make 19 full rounds and 136 more, and they are the same at each run, so
    // a failure can be repeated.
    for (int i = 0; i < 5000; ++i)
        garbage += char(i * 7919 % 256);
    writeFile(prefsFile(), garbage);
    WinMain* w = open();
    EXPECT_TRUE(Fncts::AinitProg);
    EXPECT_EQ(w->geometry(), QRect(30, 60, 1860, 1020));
    EXPECT_TRUE(qobject_cast<QRadioButton*>(controlMember(w->centralWidget(), u"RdButtSrc"_s, 0))
                    ->isChecked());
    EXPECT_EQ(test::state().WspecAheight, 0);
}

TEST_F(LifecycleTest, aPlaceStoredOnALargerScreenFallsBackOnThisOne)
{
    // 30 + 2500 = 2530 passes the right edge of the screen, so the stored place is dropped as a
    // whole and not trimmed.
    writeFile(prefsFile(), "Fenetre WinMain :@: 30,60,2500,1400\n");
    WinMain* w = open();
    EXPECT_EQ(w->geometry(), QRect(30, 60, 1860, 1020));

    // Under a task bar: the part of the screen that windows may use.
    desktop.available = QRect(0, 0, 1920, 1040);
    // The bottom would be at 100 + 960 = 1060: within the full screen but 20 below the usable
    // 1040. The default place shrinks as well, its height being 1040 - 60 = 980.
    writeFile(prefsFile(), "Fenetre WinMain :@: 100,100,800,960\n");
    w = open();
    EXPECT_EQ(w->geometry(), QRect(30, 60, 1860, 980));
}

TEST_F(LifecycleTest, preferencesWithCarriageReturnsOnlyAreReadLineByLine)
{
    // If a lone carriage return didn't end a line, all three settings would be read as the value
    // of the first one.
    writeFile(prefsFile(), "Fenetre WinMain :@: 100,120,900,700\rSceneryPack_Path :@: "
                           "/x/scenery_packs.ini\rArchiv Old File :@: True\r");
    WinMain* w = open();
    EXPECT_EQ(field(w, u"TextFieldSpack"_s)->text(), u"/x/scenery_packs.ini"_s);
    EXPECT_TRUE(w->findChild<QCheckBox*>(u"ChBoxArchiv"_s)->isChecked());
    EXPECT_EQ(w->geometry(), QRect(100, 120, 900, 700));
}

TEST_F(LifecycleTest, aCloseAfterTheSaveButWithoutQuittingIsReported)
{
    WinMain* w = open();
    w->close();
    // False says that the application isn't quitting. After a save that can't be right, so it is
    // reported, yet the close isn't held back.
    EXPECT_FALSE(w->Event_CancelClosing(false));
    EXPECT_EQ(
        dialogs.recorder.internalErrors(),
        QStringList{u"Error ! Please contact the authors.\nThe application should be quitting!"_s});
}

TEST_F(LifecycleTest, aCloseWhileBusyIsRefusedWithABeep)
{
    WinMain* w = open();
    test::idle().setIdleQuietly(false);
    // A refused close and a saving close both return false; the beep, the unset quit flag, the
    // idle timer and the absent file tell them apart.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(dialogs.recorder.beeps(), 1);
    EXPECT_FALSE(test::state().DrapOkQuit);
    EXPECT_FALSE(quitTimer(w)->isActive());
    EXPECT_FALSE(QFileInfo::exists(prefsFile()));
}

TEST_F(LifecycleTest, aSystemQuitGoesBackThroughAUserClose)
{
    WinMain* w = open();
    // True holds the system's quit back. Nothing is saved at this point; the timer is started so
    // that the work is done later by an ordinary close.
    EXPECT_TRUE(w->Event_CancelClosing(true));
    EXPECT_FALSE(test::state().DrapOkQuit);
    EXPECT_FALSE(QFileInfo::exists(prefsFile()));
    ASSERT_TRUE(quitTimer(w)->isActive());
    quitTimer(w)->stop();
    // Called directly instead of waiting for the timer, which was stopped first so that the action
    // runs once.
    w->TimerQuit_Action(); // not yet saved: closes as the user would
    EXPECT_TRUE(test::state().DrapOkQuit);
    EXPECT_TRUE(QFileInfo::exists(prefsFile()));
}

TEST_F(LifecycleTest, aWindowThatNeverFinishedOpeningSavesNothing)
{
    writeFile(desktop.appData + u'/' + prefsFolderName() + u'/' + prefs::FileName, "previous");
    // createMainWindow stands in for open(), so AinitProg keeps the false given by SetUp.
    WinMain* w = &test::createMainWindow(dialogs, desktop);
    test::idle().setIdleQuietly(true); // as after a failed start-up
    // With a folder set and the idle state on, the close has somewhere to save and isn't refused
    // as busy. The unfinished opening is then the one thing that keeps "previous" in the file.
    Fncts::DossAppData = GetFitemAbsPath(desktop.appData + u'/' + prefsFolderName(), false);
    w->close();
    EXPECT_EQ(readFile(prefsFile()), QByteArray("previous"));
}

TEST_F(LifecycleTest, theVersionLabelOpensTheHistoryOnlyWhenReleasedOverIt)
{
    WinMain* w = open();
    auto* label = w->findChild<QLabel*>(u"StaticTextVersion"_s);
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(desktop.opened, QStringList{WinMain::VersionHistoryUrl});
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
    // Three pixels past the right edge. The press began on the label, so the release still goes to
    // it, and it has to give up the click and clear its flag.
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(label->width() + 3, 5));
    EXPECT_EQ(desktop.opened.size(), 1);
    EXPECT_FALSE(w->OnStxtVersion);
}

TEST_F(LifecycleTest, theUrlButtonOpensOnlyWebAddresses)
{
    WinMain* w = open();
    auto* button = w->findChild<QAbstractButton*>(u"BtnOuvUrlModel"_s);
    // Other schemes, a bare path, an empty text and a web scheme without a host. Each has to beep
    // once and open nothing.
    const QStringList refused = {u"file:///usr/bin/xterm"_s, u"javascript:alert(1)"_s,
                                 u"/etc/passwd"_s,           u""_s,
                                 u"smb://host/share"_s,      u"http://"_s};
    for (const QString& url : refused) {
        field(w, u"TextFieldMod2"_s)->setText(url);
        button->click();
    }
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_EQ(dialogs.recorder.beeps(), refused.size());
    // Schemes are compared without regard to case, and the address is passed on as typed, not
    // rewritten in lower case.
    field(w, u"TextFieldMod2"_s)->setText(u"HTTPS://example.org/scenery_packs_Model01.ini"_s);
    button->click();
    EXPECT_EQ(desktop.opened, QStringList{u"HTTPS://example.org/scenery_packs_Model01.ini"_s});
}

class SelectionTest : public LifecycleTest
{
protected:
    // Hides the base SetUp, hence the explicit call, which has to come before open() for the start
    // to find clean state.
    void SetUp() override
    {
        LifecycleTest::SetUp();
        writeFile(data.filePath(u"model.ini"_s), spack({en(u"A"_s)}).toUtf8());
        writeFile(data.filePath(u"Custom Scenery/scenery_packs.ini"_s),
                  spack({en(u"A"_s)}).toUtf8());
        ASSERT_TRUE(QDir(data.path()).mkpath(u"Custom Scenery/A"_s));
        w = open();
        // Every text a choice might clear starts out filled, so each test can tell what was
        // emptied from what was left alone.
        w->texts = {u"model"_s, u"source"_s, u"dest"_s, {1}, {2}, {}, {}};
    }
    MaybeItem item(const QString& relative) const
    {
        return GetFitemAbsPath(data.filePath(relative), false);
    }
    QAbstractButton* button(const QString& name) const
    {
        return w->findChild<QAbstractButton*>(name);
    }

    // Separate from the fake desktop's folders; removed with the fixture, after TearDown has
    // closed the window.
    QTemporaryDir data;
    WinMain* w = nullptr;
};

TEST_F(SelectionTest, choosingTheModelClearsTheModelAndResultButKeepsTheUsersText)
{
    dialogs.loadAnswers = {item(u"model.ini"_s)};
    button(u"BtnSelFichModel"_s)->click();
    EXPECT_EQ(field(w, u"TextFieldMod1"_s)->text(), data.filePath(u"model.ini"_s));
    // The result was worked out from the former model, so it goes along with the model's text and
    // colours; the user's own text doesn't depend on the model and stays.
    EXPECT_TRUE(w->texts.TextModel.isEmpty());
    EXPECT_TRUE(w->texts.CoulModSpack.isEmpty());
    EXPECT_TRUE(w->texts.TextDestSpack.isEmpty());
    EXPECT_EQ(w->texts.TextSrcSpack, u"source"_s);
    ASSERT_EQ(dialogs.loads.size(), 1);
    EXPECT_EQ(dialogs.loads.constFirst().title, u"Choisir un fichier :"_s);
    EXPECT_TRUE(dialogs.loads.constFirst().filter.contains(u"*.ini"_s));
}

TEST_F(SelectionTest, choosingTheUsersFileClearsItsTextAndTheResultButKeepsTheModel)
{
    dialogs.loadAnswers = {item(u"Custom Scenery/scenery_packs.ini"_s)};
    button(u"BtnSelFichSpack"_s)->click();
    EXPECT_EQ(field(w, u"TextFieldSpack"_s)->text(),
              data.filePath(u"Custom Scenery/scenery_packs.ini"_s));
    EXPECT_TRUE(w->texts.TextSrcSpack.isEmpty());
    EXPECT_TRUE(w->texts.TextDestSpack.isEmpty());
    EXPECT_EQ(w->texts.TextModel, u"model"_s);
}

TEST_F(SelectionTest, choosingTheArchiveFolderChangesOnlyItsField)
{
    dialogs.folderAnswers = {item(u"Custom Scenery"_s)};
    button(u"BtnSelArchivDoss"_s)->click();
    EXPECT_EQ(field(w, u"TextFieldArchiv"_s)->text(), data.filePath(u"Custom Scenery"_s));
    // The archive folder plays no part in working out the result, so choosing it leaves the result
    // standing.
    EXPECT_EQ(w->texts.TextDestSpack, u"dest"_s);
    EXPECT_EQ(dialogs.folders.constFirst().title,
              u"Select the Folder to save old 'scenery_packs.ini':"_s);
}

TEST_F(SelectionTest, aCancelledDialogChangesNothingAndAnEmptyFieldStartsInTheProgramsFolder)
{
    // No answer is queued, which the fake dialog treats as a cancel.
    button(u"BtnSelFichSpack"_s)->click();
    EXPECT_EQ(field(w, u"TextFieldSpack"_s)->text(), QString());
    EXPECT_EQ(w->texts.TextSrcSpack, u"source"_s);
    ASSERT_EQ(dialogs.loads.size(), 1);
    EXPECT_EQ(dialogs.loads.constFirst().initial->fsPath(), RetDossCetApp().fsPath());
}

TEST_F(SelectionTest, shiftClickRevealsTheItemOrBeeps)
{
    desktop.modifiers = Qt::ShiftModifier;
    button(u"BtnSelFichSpack"_s)->click(); // empty field
    EXPECT_EQ(dialogs.recorder.beeps(), 1);
    field(w, u"TextFieldSpack"_s)->setText(data.filePath(u"Custom Scenery/scenery_packs.ini"_s));
    button(u"BtnSelFichSpack"_s)->click();
    EXPECT_EQ(desktop.revealed, QStringList{data.filePath(u"Custom Scenery/scenery_packs.ini"_s)});
    // With Shift held the click doesn't open a dialog at all, neither for the empty field nor for
    // the filled one.
    EXPECT_TRUE(dialogs.loads.isEmpty());
    EXPECT_EQ(w->texts.TextSrcSpack, u"source"_s);

    // The File menu never reveals.
    test::menuItem(u"FichSelFichSpack"_s)->trigger();
    // Shift is still held in the fake desktop, yet the menu opens the dialog and the list of
    // revealed items doesn't grow.
    EXPECT_EQ(dialogs.loads.size(), 1);
    EXPECT_EQ(desktop.revealed.size(), 1);
}

TEST_F(SelectionTest, showFolderRevealsTheSceneryFolderOfTheLineUnderTheCaret)
{
    field(w, u"TextFieldSpack"_s)->setText(data.filePath(u"Custom Scenery/scenery_packs.ini"_s));
    // The last line has no line feed: it is a line like the others.
    w->texts.TextDestSpack = spack({en(u"A"_s), en(u"Deleted"_s), en(u"A"_s)});
    w->AffArea();
    auto* area = w->findChild<QPlainTextEdit*>(u"TextAreaAff"_s);
    // textCursor() returns a copy, so moving it has no effect until it is handed back. The click
    // follows at once because the button looks at the line under the caret.
    const auto caretAt = [&](qsizetype position) {
        QTextCursor cursor = area->textCursor();
        cursor.setPosition(int(position));
        area->setTextCursor(cursor);
        button(u"BtnAffDoss"_s)->click();
    };
    const QString text = w->textAreaText();
    // Three characters in, so the caret is inside the line and the whole line has to be found
    // around it.
    caretAt(text.indexOf(en(u"A"_s)) + 3);
    EXPECT_EQ(desktop.revealed, QStringList{data.filePath(u"Custom Scenery/A"_s)});
    caretAt(text.lastIndexOf(en(u"A"_s)) + 3);
    EXPECT_EQ(desktop.revealed, QStringList(2, data.filePath(u"Custom Scenery/A"_s)));
    caretAt(text.indexOf(u"1000 version"_s) + 3);
    // Neither the version line nor a pack whose folder is missing gives something to reveal, so
    // each beeps: two in all.
    caretAt(text.indexOf(en(u"Deleted"_s)) + 3);
    EXPECT_EQ(dialogs.recorder.beeps(), 2);
    field(w, u"TextFieldSpack"_s)->clear();
    // The same line was revealed before, but without the user's file there is no folder to look
    // for the pack in.
    caretAt(text.indexOf(en(u"A"_s)) + 3);
    EXPECT_EQ(dialogs.recorder.beeps(), 3);
    EXPECT_EQ(desktop.revealed.size(), 2);
}

TEST(RevealPlan, handsThePathOverAsOneArgumentOrOneDBusItem)
{
    // Spaces, quotes, an ampersand and a dollar sign with brackets are what a command line or a
    // shell would split or interpret.
    const FolderItem item = FolderItem::forDrive({u"/"_s, u"/"_s}, PathStyle::Posix)
                                .child(u"Custom Scenery"_s, false)
                                .child(u"A \"quoted\" & $(odd) name"_s, false);
    const RevealPlan windows = revealPlan(item, DesktopKind::Windows);
    EXPECT_EQ(windows.program, u"explorer.exe"_s);
    // The path sits in one quoted piece of the raw argument string, so its spaces don't split it.
    EXPECT_EQ(windows.nativeArguments,
              u"/select,\""_s + QDir::toNativeSeparators(item.fsPath()) + u'"');
    const RevealPlan freedesktop = revealPlan(item, DesktopKind::Freedesktop);
    EXPECT_TRUE(freedesktop.program.isEmpty());
    ASSERT_EQ(freedesktop.dbusItems.size(), 1);
    // Compared after decoding, so whatever escaping the URL uses, it has to lead back to the same
    // path.
    EXPECT_EQ(QUrl(freedesktop.dbusItems.constFirst()).toLocalFile(), item.fsPath());
    EXPECT_EQ(freedesktop.fallbackFolder, u"/Custom Scenery"_s);
}

} // namespace
