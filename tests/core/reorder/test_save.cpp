/*
 * Tests saving a scenery list to disk, from the name of the archive copy and the raw file write up
 * to the whole dialogue sequence. Typically a test lays out files in a temporary folder, gives
 * ActSaveFile a SaveRequest and a Recorder with scripted answers, then compares the outcome, the
 * recorded messages and the bytes on disk. A FileStamp taken when the file was read goes along
 * with the save, so that a file changed since then leads to a question or a refusal. The last test
 * runs reading, reordering and saving against a concurrent writer and checks that the file ends up
 * whole.
 */
#include "core/files/textread.h"
#include "core/reorder/run.h"
#include "core/reorder/save.h"
#include "core/text/localisation.h"
#include "support/fixtures.h"
#include "support/recorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

#ifdef Q_OS_UNIX
#include "support/rewriter.h"
#endif

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::ageFile;
using kv::test::en;
using kv::test::readFile;
#ifdef Q_OS_UNIX
using kv::test::Rewriter;
#endif
using kv::test::spack;
using kv::test::writeFile;

namespace {

// Month, day, minute and second are single digits, so a missing zero would show in the stamped
// name. The same fixed moment is given to the requests as their current time, which makes the
// archive's path known in advance.
const QDateTime SavedAt(QDate(2024, 3, 5), QTime(14, 7, 9));
// The time parts are separated by apostrophes because Windows does not allow colons in file names.
const QString ArchiveOfIni = u"scenery_packs_2024-03-05_14'07'09.ini"_s;

// The stamp goes before the last dot only: "model.v2.ini" keeps "model.v2" together. A dot in
// first place starts no extension, so ".hidden" gets the stamp at its end, while "name." keeps its
// bare final dot after the stamp.
TEST(ArchiveName, stampsDateAndTimeBetweenNameAndExtension)
{
    struct Case
    {
        QString name;
        QString archive;
    };
    const Case cases[] = {
        {u"scenery_packs.ini"_s, ArchiveOfIni},
        {u"model.v2.ini"_s, u"model.v2_2024-03-05_14'07'09.ini"_s},
        {u"README"_s, u"README_2024-03-05_14'07'09"_s},
        {u".hidden"_s, u".hidden_2024-03-05_14'07'09"_s},
        {u"name."_s, u"name_2024-03-05_14'07'09."_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(archiveName(c.name, SavedAt), c.archive) << c.name.toStdString();
    // The year is padded to four digits as well: 987 becomes 0987.
    EXPECT_EQ(archiveName(u"a.ini"_s, QDateTime(QDate(987, 12, 1), QTime(0, 0, 5))),
              u"a_0987-12-01_00'00'05.ini"_s);
}

TEST(SauvFichier, writesUtf8AsGivenWithoutMarkOrAddedLineEnd)
{
    QTemporaryDir dir;
    // With false as second argument an item is obtained although out.ini does not exist yet; the
    // first write below creates the file.
    const MaybeItem file = GetFitemAbsPath(dir.filePath(u"out.ini"_s), false);
    ASSERT_TRUE(file);
    // The result of SauvFichier is true in a condition when the write failed, so success is
    // checked with EXPECT_FALSE.
    EXPECT_FALSE(SauvFichier(*file, u"Été\r\nx"_s));
    // The two accented letters take two bytes each, C3 89 and C3 A9. The comparison is on bytes,
    // so a byte order mark, a converted CR LF or a newline added after the x would fail it.
    EXPECT_EQ(readFile(dir.filePath(u"out.ini"_s)), QByteArray("\xC3\x89t\xC3\xA9\r\nx"));
    EXPECT_FALSE(SauvFichier(*file, u"short"_s)); // replaces the whole file
    // The first content was 8 bytes long and this one is 5. Writing over the start without
    // truncating would leave the last three bytes behind.
    EXPECT_EQ(readFile(dir.filePath(u"out.ini"_s)), QByteArray("short"));
}

#ifdef Q_OS_UNIX
// Symbolic links.
TEST(SauvFichier, writesThroughALinkToItsTarget)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(u"real.ini"_s), "old");
    // The link points to an absolute path in the same temporary folder, and the save is then given
    // the link's path, not that of the real file.
    ASSERT_TRUE(QFile::link(dir.filePath(u"real.ini"_s), dir.filePath(u"link.ini"_s)));
    EXPECT_FALSE(SauvFichier(*GetFitemAbsPath(dir.filePath(u"link.ini"_s), false), u"new"_s));
    EXPECT_EQ(readFile(dir.filePath(u"real.ini"_s)), QByteArray("new"));
    // Putting a new file in place of the given path would replace the link itself and leave
    // real.ini with its old content. Both checks are needed to rule that out.
    EXPECT_TRUE(QFileInfo(dir.filePath(u"link.ini"_s)).isSymLink());
}
#endif

#ifdef Q_OS_UNIX
// A full disk, as a POSIX size limit makes one.
TEST(SauvFichier, aFailedWriteLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const QByteArray old = "I\n1000 Version\nSCENERY\nold content\n";
    writeFile(dir.filePath(u"scenery_packs.ini"_s), old);

    // The text takes 4096 bytes and the limit is 1024, so the write starts but cannot finish. The
    // old file is far below the limit, which means that only the new content can hit it.
    const bool failed = test::withFileSizeLimit(1024, [&] {
        return SauvFichier(*GetFitemAbsPath(dir.filePath(u"scenery_packs.ini"_s), false),
                           QString(4096, u'x'));
    });

    EXPECT_TRUE(failed);
    EXPECT_EQ(readFile(dir.filePath(u"scenery_packs.ini"_s)), old);
    // Hidden files are listed too, so a temporary file with a leading dot that the failed write
    // left behind would also be found.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{u"scenery_packs.ini"_s});

    // A folder where the file should be, and a missing folder on the way.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"taken.ini"_s));
    EXPECT_TRUE(SauvFichier(*GetFitemAbsPath(dir.filePath(u"taken.ini"_s), false), u"x"_s));
    // The failed save must not have removed the folder to make room for the file.
    EXPECT_TRUE(QFileInfo(dir.filePath(u"taken.ini"_s)).isDir());
    // Items can be built for paths below a folder that does not exist. The failure comes at the
    // write, which does not create the missing folder.
    const FolderItem deep =
        GetFitemAbsPath(dir.path(), false)->child(u"no"_s, false).child(u"x.ini"_s, false);
    EXPECT_TRUE(SauvFichier(deep, u"x"_s));
}
#endif

// One save through its dialogues, with the answers given and the messages expected in order.
struct SaveCase
{
    const char* name;
    // Whether the user asked for an archive. The four flags from here on describe the situation
    // before the save, the last three of them on disk.
    bool archiveTicked;
    bool archiveFolderExists;
    bool destinationExists;
    // A file already has the very name that the archive of this save would get. This needs
    // archiveFolderExists as well, since the file is written into that folder.
    bool archiveAlreadyThere;
    // What the view's text callback returns, and so the exact content expected in the file after a
    // successful save.
    QString shown;
    // The button chosen in the dialogs, one entry for each in order: 1 goes on and 2 cancels. A
    // cancelling answer comes last, because no further dialog may follow it.
    QList<qint16> answers;
    QStringList messages; // keys of the dialogs, in order
    SaveOutcome outcome;
    bool written;
    // Whether this save made an archive. It stays false when an earlier archive of the same name
    // is in the way, although a file exists there.
    bool archived;
};

// GoogleTest builds a new fixture for each case, so each one starts with its own empty temporary
// folder. The archive folder lies beside "Custom Scenery" and not inside it, which lets a case
// leave out either the old file or the archive folder alone.
class ActSaveFileTest : public ::testing::TestWithParam<SaveCase>
{
protected:
    QString ini() const { return dir.filePath(u"Custom Scenery/scenery_packs.ini"_s); }
    QString archives() const { return dir.filePath(u"Archives"_s); }
    QTemporaryDir dir;
};

// Old and new content name different packs, so reading a file back tells at once which of the two
// it holds. The archive checks depend on this difference.
const QByteArray OldContent = "I\n1000 Version\nSCENERY\nSCENERY_PACK Custom Scenery/Old/\n";
const QString NewContent = u"I\n1000 version\nSCENERY\nSCENERY_PACK Custom Scenery/New/\n"_s;

// Builds the situation on disk from the case, runs the save once, then checks its traces: dialogs
// and beeps, the destination, the archive and the final sound.
TEST_P(ActSaveFileTest, asksInOrderAndWritesOnlyWhenConfirmed)
{
    const SaveCase& c = GetParam();
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"Custom Scenery"_s));
    if (c.destinationExists)
        writeFile(ini(), OldContent);
    if (c.archiveFolderExists) {
        ASSERT_TRUE(QDir(dir.path()).mkpath(u"Archives"_s));
    }
    if (c.archiveAlreadyThere)
        writeFile(archives() + u'/' + ArchiveOfIni, "earlier archive");

    test::Recorder io;
    io.answers = c.answers;
    int reads = 0;
    SaveRequest request;
    // The request gets a callback instead of the text itself. Counting its calls shows when the
    // save reads the view. The lambda refers to locals, so the request must not outlive this test
    // body.
    request.currentText = [&] {
        ++reads;
        return c.shown;
    };
    request.view = View::After;
    request.viewCaption = u"Spack Après"_s;
    request.spackPath = ini();
    request.archive = c.archiveTicked;
    request.archivePath = archives();
    // Without a fixed time the archive's name could not be predicted, and the case with an archive
    // already in place could not be set up.
    request.now = SavedAt;

    EXPECT_EQ(ActSaveFile(request, io), c.outcome);

    QStringList messages;
    for (const QString& message : io.messages())
        messages << message;
    QStringList expected;
    // "confirm" is not a key but a marker. The confirmation contains the view's caption and the
    // destination path, so its text is put together here, while the other messages are fixed texts
    // looked up by key.
    for (const QString& key : c.messages) {
        expected
            << (key == u"confirm"
                    ? u"Êtes-vous sûr de vouloir enregistrer \u201CSpack Après\u201D comme \u201C"_s
                          + ini() + u"\u201D ?"_s
                    : Localisation::lookup(u"Localisation."_s + key));
    }
    // Comparing the whole list checks order and number together: a dialog too many, one missing or
    // two exchanged all fail.
    EXPECT_EQ(messages, expected);
    EXPECT_EQ(io.beeps(), expected.size()); // one beep before each dialog

    // There are three possible contents: the shown text after a write, the old content if nothing
    // was written, and nothing if there was no file before either.
    const QByteArray expectedFile =
        c.written ? c.shown.toUtf8() : (c.destinationExists ? OldContent : QByteArray());
    EXPECT_EQ(readFile(ini()), expectedFile);
    EXPECT_EQ(QFileInfo::exists(ini()), c.written || c.destinationExists);
    const QString archive = archives() + u'/' + ArchiveOfIni;
    // An archive from an earlier save must survive whatever the user answers. Otherwise a new
    // archive has to hold the old content, which also proves that the copy was taken before the
    // destination was overwritten.
    if (c.archiveAlreadyThere) {
        EXPECT_EQ(readFile(archive), QByteArray("earlier archive"));
    } else if (c.archived) {
        EXPECT_EQ(readFile(archive), OldContent);
    } else {
        EXPECT_FALSE(QFileInfo::exists(archive));
    }

    // The emptiness test comes first because constLast must not be called on an empty list.
    // Looking at the last event also makes sure that no dialog comes after the sound.
    const bool soundPlayed =
        !io.events.isEmpty() && io.events.constLast().kind == test::Recorder::Event::Kind::Sound;
    EXPECT_EQ(soundPlayed, c.written);
    if (soundPlayed) {
        EXPECT_EQ(io.events.constLast().sound, Sound::Diapo_c);
        EXPECT_TRUE(io.events.constLast().wait);
        // The view's text is fetched once for the check on empty or error text and again for the
        // write. The second fetch means that the file gets what the view holds at that moment.
        EXPECT_EQ(reads, 2); // checked once, written once
    }
}

// The fields follow the order of SaveCase. Warnings about the text, a missing archive folder or a
// missing old file come before the confirmation; a failed archive copy is asked about after it,
// since the copy is only tried once the save is confirmed. In existingArchiveIsKeptAndAsked the
// answers 1 and 1 confirm the save and then accept going on without an archive, so the outcome is
// Saved and not SavedWithArchive. The case names become test names, so they must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Dialogues, ActSaveFileTest,
                         ::testing::Values(SaveCase{"noArchiveOnlyConfirms",
                                                    false,
                                                    true,
                                                    true,
                                                    false,
                                                    NewContent,
                                                    {1},
                                                    {u"confirm"_s},
                                                    SaveOutcome::Saved,
                                                    true,
                                                    false},
                                           SaveCase{"cancelledConfirmationWritesNothing",
                                                    true,
                                                    true,
                                                    true,
                                                    false,
                                                    NewContent,
                                                    {2},
                                                    {u"confirm"_s},
                                                    SaveOutcome::Cancelled,
                                                    false,
                                                    false},
                                           SaveCase{"archiveCopiedBeforeTheWrite",
                                                    true,
                                                    true,
                                                    true,
                                                    false,
                                                    NewContent,
                                                    {1},
                                                    {u"confirm"_s},
                                                    SaveOutcome::SavedWithArchive,
                                                    true,
                                                    true},
                                           SaveCase{"missingArchiveFolderContinued",
                                                    true,
                                                    false,
                                                    true,
                                                    false,
                                                    NewContent,
                                                    {1, 1},
                                                    {u"Txt_ImpLocDossSauvAnc"_s, u"confirm"_s},
                                                    SaveOutcome::Saved,
                                                    true,
                                                    false},
                                           SaveCase{"missingArchiveFolderCancelled",
                                                    true,
                                                    false,
                                                    true,
                                                    false,
                                                    NewContent,
                                                    {2},
                                                    {u"Txt_ImpLocDossSauvAnc"_s},
                                                    SaveOutcome::Cancelled,
                                                    false,
                                                    false},
                                           SaveCase{"nothingToArchiveCreatesTheFile",
                                                    true,
                                                    true,
                                                    false,
                                                    false,
                                                    NewContent,
                                                    {1, 1},
                                                    {u"Txt_PasAncFichAsauv"_s, u"confirm"_s},
                                                    SaveOutcome::Saved,
                                                    true,
                                                    false},
                                           SaveCase{"existingArchiveIsKeptAndAsked",
                                                    true,
                                                    true,
                                                    true,
                                                    true,
                                                    NewContent,
                                                    {1, 1},
                                                    {u"confirm"_s, u"Txt_ErreurCopiAncScen"_s},
                                                    SaveOutcome::Saved,
                                                    true,
                                                    false},
                                           SaveCase{"failedCopyCancelledWritesNothing",
                                                    true,
                                                    true,
                                                    true,
                                                    true,
                                                    NewContent,
                                                    {1, 2},
                                                    {u"confirm"_s, u"Txt_ErreurCopiAncScen"_s},
                                                    SaveOutcome::Cancelled,
                                                    false,
                                                    false},
                                           SaveCase{"errorTextWarnsThenSaves",
                                                    false,
                                                    true,
                                                    true,
                                                    false,
                                                    u"### Error ###  empty"_s,
                                                    {1, 1},
                                                    {u"Txt_TxtAreaPasScenPack"_s, u"confirm"_s},
                                                    SaveOutcome::Saved,
                                                    true,
                                                    false},
                                           SaveCase{"emptyTextCancelled",
                                                    false,
                                                    true,
                                                    true,
                                                    false,
                                                    u""_s,
                                                    {2},
                                                    {u"Txt_TxtAreaPasScenPack"_s},
                                                    SaveOutcome::Cancelled,
                                                    false,
                                                    false},
                                           SaveCase{"textWithoutHeaderIsSavedWithoutWarning",
                                                    false,
                                                    true,
                                                    true,
                                                    false,
                                                    u"anything"_s,
                                                    {1},
                                                    {u"confirm"_s},
                                                    SaveOutcome::Saved,
                                                    true,
                                                    false}),
                         [](const auto& info) { return std::string(info.param.name); });

#ifdef Q_OS_UNIX
// A full disk, as a POSIX size limit makes one.
TEST(ActSaveFile, anArchiveCopyCutShortLeavesNoArchiveAndAsks)
{
    QTemporaryDir dir;
    // The sizes decide which step fails: 4096 bytes cannot be copied under a limit of 1024, while
    // the new text has only 14.
    const QByteArray old(4096, 'o');
    writeFile(dir.filePath(u"scenery_packs.ini"_s), old);
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"Archives"_s));
    test::Recorder io;
    io.answers = {1, 1}; // confirm, then go on without the archive
    SaveRequest request;
    request.currentText = [] { return u"short new text"_s; };
    request.spackPath = dir.filePath(u"scenery_packs.ini"_s);
    request.archive = true;
    request.archivePath = dir.filePath(u"Archives"_s);
    request.now = SavedAt;

    // The old file cannot be copied whole, the new text fits.
    const SaveOutcome outcome =
        test::withFileSizeLimit(1024, [&] { return ActSaveFile(request, io); });

    // Going on after the failed copy counts as a plain save; SavedWithArchive is kept for a copy
    // that was really made.
    EXPECT_EQ(outcome, SaveOutcome::Saved);
    EXPECT_EQ(io.messages().constLast(), Localisation::Txt_ErreurCopiAncScen());
    // The part of the copy that did fit must be gone, hidden files included. Left there, it could
    // be taken for a complete archive.
    EXPECT_TRUE(QDir(dir.filePath(u"Archives"_s)).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(readFile(dir.filePath(u"scenery_packs.ini"_s)), QByteArray("short new text"));
}
#endif

TEST(ActSaveFile, aViewWithoutUsablePathHasNoDestination)
{
    test::Recorder io;
    SaveRequest request;
    request.currentText = [] { return NewContent; };
    request.view = View::Before;
    // A relative path is not accepted as a destination. The save ends before the confirmation, so
    // the expected list holds this one message and no question.
    request.spackPath = u"relative/scenery_packs.ini"_s;
    EXPECT_EQ(ActSaveFile(request, io), SaveOutcome::NoDestination);
    EXPECT_EQ(io.messages(), QStringList{Localisation::Txt_ImpLocDossSauvFich()});
}

TEST(ActSaveFile, theModelViewWritesTheModelFile)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(u"model.ini"_s), "old model");
    writeFile(dir.filePath(u"scenery_packs.ini"_s), "user");
    test::Recorder io;
    SaveRequest request;
    request.currentText = [] { return NewContent; };
    // The view alone decides which path is written. Both paths are set and both files exist, so
    // writing to the wrong one would show in the checks on their contents.
    request.view = View::Model;
    request.viewCaption = u"Spack Modèle"_s;
    request.modelPath = dir.filePath(u"model.ini"_s);
    request.spackPath = dir.filePath(u"scenery_packs.ini"_s);
    EXPECT_EQ(ActSaveFile(request, io), SaveOutcome::Saved);
    EXPECT_EQ(readFile(dir.filePath(u"model.ini"_s)), NewContent.toUtf8());
    EXPECT_EQ(readFile(dir.filePath(u"scenery_packs.ini"_s)), QByteArray("user"));
    // The confirmation names the view by its caption, which tells the user which of the lists is
    // about to be saved.
    EXPECT_TRUE(io.messages().constFirst().contains(u"\u201CSpack Modèle\u201D"_s));
}

TEST(ActSaveFile, aFailedWriteIsReportedAndTheOldFileStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"scenery_packs.ini"_s)); // a folder in the file's place
    test::Recorder io;
    SaveRequest request;
    request.currentText = [] { return NewContent; };
    request.spackPath = dir.filePath(u"scenery_packs.ini"_s);
    // No answers are given to the recorder, and the save still passes its confirmation. The
    // outcome is therefore the failure of the write and not a cancelled dialog.
    EXPECT_EQ(ActSaveFile(request, io), SaveOutcome::WriteFailed);
    EXPECT_EQ(io.messages().constLast(), Localisation::Txt_ErreurEcrNouvScen());
    EXPECT_TRUE(QFileInfo(dir.filePath(u"scenery_packs.ini"_s)).isDir());
    // The sound belongs to a successful save, so it must not appear anywhere among the events, not
    // just at the end.
    for (const auto& event : io.events)
        EXPECT_NE(event.kind, test::Recorder::Event::Kind::Sound);
}

// A save of the "after" view over a file that the run read as `stamp`.
SaveRequest saveOver(const QString& path, FileStamp* stamp)
{
    SaveRequest request;
    request.currentText = [] { return NewContent; };
    request.view = View::After;
    request.viewCaption = u"Spack Après"_s;
    request.spackPath = path;
    // The pointer is only borrowed, so the stamp must live as long as the request. A successful
    // save updates the stamp through it, and nullptr leaves out the question about changes.
    request.spackStamp = stamp;
    return request;
}

// The four blocks build on each other and must stay in this order: the cancelled save leaves both
// file and stamp as they were, the next one brings them together again, and the later ones start
// from that state.
TEST(ActSaveFile, aFileChangedOnDiskSinceTheRunReadItIsReplacedOnlyIfTheUserSaysSo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"scenery_packs.ini"_s);
    writeFile(path, OldContent);
    // The stamp stands for OldContent. The write two lines further down makes it out of date, as
    // another program would during a run.
    FileStamp stamp = readStamped(path, -1, std::chrono::milliseconds(0)).stamp;
    ASSERT_TRUE(stamp.isSet());
    writeFile(path, "written by X-Plane meanwhile");
    // The localised text holds a placeholder for the path, which the save fills in before asking.
    const QString question = Localisation::Txt_FichModifDepuisLecture().replace(u"¿%"_s, path);

    // Cancelled: the other program's file stays.
    {
        test::Recorder io;
        io.answers = {1, 2}; // confirm the save, then cancel at the question
        EXPECT_EQ(ActSaveFile(saveOver(path, &stamp), io), SaveOutcome::Cancelled);
        // The size is asserted before at(1) is used, because at does not accept an index outside
        // the list.
        ASSERT_EQ(io.messages().size(), 2);
        EXPECT_EQ(io.messages().at(1), question);
        EXPECT_EQ(readFile(path), QByteArray("written by X-Plane meanwhile"));
    }
    // Saved anyway; the stamp follows what was written, so the next save asks nothing.
    {
        test::Recorder io;
        io.answers = {1, 1};
        EXPECT_EQ(ActSaveFile(saveOver(path, &stamp), io), SaveOutcome::Saved);
        // The question comes back because cancelling did not renew the stamp. Here value is used,
        // which gives an empty string if the message is missing, so the test fails without
        // stopping.
        EXPECT_EQ(io.messages().value(1), question);
        EXPECT_EQ(readFile(path), NewContent.toUtf8());
        // The save wrote through the pointer it was given. Without that update, the program's own
        // write would look like a foreign change at the next save.
        EXPECT_TRUE(stillAsRead(stamp));
    }
    {
        test::Recorder io;
        EXPECT_EQ(ActSaveFile(saveOver(path, &stamp), io), SaveOutcome::Saved);
        EXPECT_EQ(io.messages().size(), 1) << "only the confirmation";
    }
    // A stamp of another file says nothing about this one.
    {
        // Only the path is altered. The file is then changed once more, so a save that compared
        // the rest of the stamp without looking at the path would ask here.
        FileStamp other = stamp;
        other.path = dir.filePath(u"other.ini"_s);
        writeFile(path, "changed again");
        test::Recorder io;
        EXPECT_EQ(ActSaveFile(saveOver(path, &other), io), SaveOutcome::Saved);
        EXPECT_EQ(io.messages().size(), 1);
    }
}

TEST(ActSaveFile, aCopyLeftByAnInterruptedSaveIsNamedAndKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"scenery_packs.ini"_s);
    // The leftover copy lies beside the file, with a leading dot, the file's full name, a varying
    // part and the ending ".old".
    const QString copy = dir.filePath(u".scenery_packs.ini.q7.old"_s);
    writeFile(path, OldContent);
    writeFile(copy, "the content before a crash");
    test::Recorder io;

    // No stamp is given, so the two dialogs expected below are the confirmation and the notice
    // about the copy.
    EXPECT_EQ(ActSaveFile(saveOver(path, nullptr), io), SaveOutcome::Saved);

    ASSERT_EQ(io.dialogs().size(), 2);
    EXPECT_EQ(io.dialogs().at(1).message, Localisation::Txt_CopiesGardees());
    EXPECT_EQ(io.dialogs().at(1).explanation, copy);
    // The copy may be the only one left of its content, so the save reports where it is and does
    // not delete it.
    EXPECT_EQ(readFile(copy), QByteArray("the content before a crash"));
    EXPECT_EQ(readFile(path), NewContent.toUtf8());
}

// The save sequence as both front ends use it: what it does at each answer of their policy.
TEST(SaveWithArchive, archivesThenWritesAndStopsWhereThePolicySaysNo)
{
    // What the caller asks for: no archive at all, an archive in a folder that exists, or one in a
    // folder that does not. It is separate from SaveSteps::Archive, which tells what came of it.
    enum class Archive { None, Good, Missing };
    const struct
    {
        const char* name;
        Archive archive;
        bool changedMeanwhile;
        bool answer; // the policy's answer to any question
        SaveSteps::Archive archived;
        SaveSteps::Stop stopped;
        // The number of times either callback of the policy was called. It is 0 where nothing
        // stands in the way, so even a policy that would answer no does not stop the save.
        int questions;
        bool written;
    } cases[] = {
        {"plain", Archive::None, false, false, SaveSteps::Archive::NotAsked, SaveSteps::Stop::No, 0,
         true},
        {"archived", Archive::Good, false, false, SaveSteps::Archive::Made, SaveSteps::Stop::No, 0,
         true},
        {"no archive, stop", Archive::Missing, false, false, SaveSteps::Archive::Failed,
         SaveSteps::Stop::AtArchive, 1, false},
        {"no archive, go on", Archive::Missing, false, true, SaveSteps::Archive::Failed,
         SaveSteps::Stop::No, 1, true},
        {"changed, stop", Archive::Good, true, false, SaveSteps::Archive::Made,
         SaveSteps::Stop::AtChange, 1, false},
        {"changed, go on", Archive::None, true, true, SaveSteps::Archive::NotAsked,
         SaveSteps::Stop::No, 1, true},
    };
    // The archive is dealt with before the check for changes. That is why "changed, stop" expects
    // an archive although the destination is not written, and why a failed archive that stops the
    // save reports AtArchive.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"scenery_packs.ini"_s);
        writeFile(path, OldContent);
        // The stamp has to be taken before the file is changed; taken afterwards, it would match
        // the new content and no question would come.
        const FileStamp stamp = readStamped(path, -1, std::chrono::milliseconds(0)).stamp;
        const QByteArray onDisk = c.changedMeanwhile ? QByteArray("X-Plane's own") : OldContent;
        if (c.changedMeanwhile)
            writeFile(path, onDisk);
        ASSERT_TRUE(QDir(dir.path()).mkdir(u"Archives"_s));
        // An empty item means that no archive is wanted. That differs from an item for a missing
        // folder, which counts as a failed archive and leads to a question.
        MaybeItem archiveFolder;
        if (c.archive != Archive::None)
            archiveFolder = GetFitemAbsPath(
                dir.filePath(c.archive == Archive::Good ? u"Archives"_s : u"Gone"_s), false);
        int questions = 0;
        // The comma operator counts the question first and then returns the case's answer. Both
        // callbacks share the counter, so a surplus question of either kind is noticed.
        const SavePolicy policy{[&] { return ++questions, c.answer; },
                                [&] { return ++questions, c.answer; }};

        const SaveSteps steps = saveWithArchive(*GetFitemAbsPath(path, false), NewContent, &stamp,
                                                archiveFolder, SavedAt, policy);

        EXPECT_EQ(steps.archive, c.archived);
        EXPECT_EQ(steps.stopped, c.stopped);
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(bool(steps.written), c.written);
        // If the save stopped, the file must hold what was on disk at that moment, which in the
        // changed cases is the other program's content and not the one the stamp stands for.
        EXPECT_EQ(readFile(path), c.written ? NewContent.toUtf8() : onDisk);
        const QString archived = dir.filePath(u"Archives/"_s + ArchiveOfIni);
        EXPECT_EQ(QFileInfo::exists(archived), c.archived == SaveSteps::Archive::Made);
        if (c.archived == SaveSteps::Archive::Made) {
            EXPECT_EQ(steps.archivePath, archived);
            EXPECT_EQ(readFile(archived), onDisk); // the file as it was when the save began
        }
    }
}

// A "Custom Scenery" folder of `count` packs, its scenery_packs.ini in alphabetical order and a
// model that asks for the reverse.
struct Install
{
    // The count must be at least 1: "Custom Scenery" is created only along with the pack folders,
    // and the list is written into it afterwards.
    explicit Install(int count)
    {
        QStringList lines;
        QStringList reversed;
        for (int i = 0; i < count; ++i) {
            // Padding the number to four digits makes alphabetical and numerical order agree, as
            // in "Pack 0009" before "Pack 0010".
            const QString name = u"Pack %1 with a longer name"_s.arg(i, 4, 10, QChar(u'0'));
            EXPECT_TRUE(QDir(dir.path()).mkpath(u"Custom Scenery/"_s + name));
            // Packs 0, 3, 6 and so on are switched off in the user's file, while the model has all
            // of them on. A run that took the states from the model instead of the file would
            // therefore be caught by whole.
            lines << (i % 3 == 0 ? test::dis(name) : en(name));
            reversed.prepend(en(name));
            names << name;
        }
        // The bytes are kept so that a test can put the starting state back before another run.
        content = (spack(lines) + u'\n').toUtf8();
        writeFile(ini(), content);
        writeFile(dir.filePath(u"model.ini"_s), (spack(reversed) + u'\n').toUtf8());
    }
    QString ini() const { return dir.filePath(u"Custom Scenery/scenery_packs.ini"_s); }

    // Whether the file holds every pack once, each with its on/off state, and whole lines only.
    bool whole() const
    {
        const QString text = QString::fromUtf8(readFile(ini()));
        if (!text.startsWith(TxtDebSpack) || !text.endsWith(u'\n'))
            return false;
        // Skips the three header lines. The final newline yields an empty last element, which the
        // next line removes along with any blank lines.
        QStringList entries = text.split(u'\n').mid(3);
        entries.removeAll(QString());
        if (entries.size() != names.size())
            return false;
        // The names are all different, so an equal number of entries together with every expected
        // one being found means that each occurs exactly once. The order is not checked, so both
        // the original and the reordered file pass. The states follow the same rule of three as in
        // the constructor.
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString expected = i % 3 == 0 ? test::dis(names.at(i)) : en(names.at(i));
            if (!entries.contains(expected))
                return false;
        }
        return true;
    }

    QTemporaryDir dir;
    QStringList names;
    QByteArray content;
};

// One run and save as the command line does them; a failure's error text goes to `failures`.
WriteResult::Status runAndSave(const Install& install, QStringList& failures)
{
    test::Recorder io;
    SceneryTexts texts;
    // The model is read again for each run, so nothing is carried over from one run to the next.
    texts.TextModel = readModelFile(install.dir.filePath(u"model.ini"_s));
    if (!RunChecksAndReorder(texts, install.ini(), io)) {
        // An empty file is refused as well: a writer held up for longer than the settle time
        // between its truncation and its first write leaves just that.
        if (texts.TextSrcSpack == ChangingError || texts.TextSrcSpack == ErrorMarker + u"  empty"_s)
            return WriteResult::Status::Changed;
        // An error other than a changing or empty file is unexpected under a concurrent writer.
        // The text is cut to 200 characters to keep the test's output readable.
        failures << texts.TextSrcSpack.left(200);
        return WriteResult::Status::Failed;
    }
    // The stamp comes from the run's own reading of the file. If the file has moved on since, the
    // status is Changed and the result built from the older content is not written.
    return saveText(*GetFitemAbsPath(install.ini(), false), texts.TextDestSpack, &texts.SourceStamp)
        .status;
}

#ifdef Q_OS_UNIX
// The other program writes with POSIX calls.
TEST(TornFile, aFileRewrittenDuringTheRunIsNeverReplacedByAResultBuiltOnHalfOfIt)
{
    const Install install(300);
    // Nobody else writing: the result takes the file's place.
    ageFile(install.ini());
    QStringList failures;
    ASSERT_EQ(runAndSave(install, failures), WriteResult::Status::Written);
    EXPECT_TRUE(install.whole());
    // Shows that the run really reordered the list. Otherwise the loop below could pass without
    // anything having been replaced.
    EXPECT_NE(readFile(install.ini()), install.content);

    int torn = 0;
    QMap<WriteResult::Status, int> outcomes;
    for (int run = 0; run < 40; ++run) {
        // The previous round may have left the reordered list, so each round starts again from the
        // alphabetical one.
        writeFile(install.ini(), install.content);
        ageFile(install.ini());
        // The writer and the run each start after a random moment: the writer may begin before
        // the read, during the run or after the save.
        QRandomGenerator* random = QRandomGenerator::global();
        // The writer writes the original content, so the file counts as whole whichever side
        // finishes last, and only a mixture or a cut-off file counts as torn. It is given a delay
        // below 3 ms, while the run below waits for up to 12 ms.
        Rewriter writer(install.ini(), install.content,
                        std::chrono::microseconds(random->bounded(3000)));
        std::this_thread::sleep_for(std::chrono::microseconds(random->bounded(12000)));
        const WriteResult::Status status = runAndSave(install, failures);
        // The file may only be judged once the writer has finished; before that, its own
        // half-written state could be counted as torn.
        writer.join();
        ++outcomes[status];
        torn += !install.whole();
    }
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(failures, QStringList());
    // Both ways of ending are seen: refused because the file moved, and written.
    EXPECT_GT(outcomes.value(WriteResult::Status::Changed), 0);
    EXPECT_GT(outcomes.value(WriteResult::Status::Written), 0);
}
#endif

} // namespace
