/*
 * Tests the step that writes the two replaced texts next to the source file, from the check on the
 * names down to the atomic replacement on disk. The parameterised test builds a fresh folder,
 * hands writeOutputs a table holding only names and a Run holding ready-made texts, then compares
 * the recorded messages and the files in the folder with the case. The recorder gets its answers
 * before the call, since the questions come up during it. The tests of replaceFileAtomically ask
 * nothing and look at what is left on disk: content, mode, links and stray files.
 */
#include "core/replace/outputs.h"
#include "core/text/localisation.h"
#include "support/fixtures.h"
#include "support/recorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;
using namespace kv;
using namespace kv::replace;
using kv::test::readFile;
using kv::test::writeFile;

namespace {

TEST(OutputName, mustNameAFileInTheSourceFolder)
{
    // Only a name that is exactly one or two dots is special; "..out" starts with two dots and is
    // still a plain file name.
    for (const QString& name : {u"out.txt"_s, u"..out"_s, u"a.b"_s, u"Été.txt"_s})
        EXPECT_TRUE(isSafeOutputName(name)) << name.toStdString();
    // Backslashes and a drive letter are refused on Unix as well, although they could be part of a
    // plain file name there.
    for (const QString& name : {u""_s, u"."_s, u".."_s, u"../out.txt"_s, u"sub/out.txt"_s,
                                u"/etc/passwd"_s, u"..\\out.txt"_s, u"C:\\out.txt"_s})
        EXPECT_FALSE(isSafeOutputName(name)) << name.toStdString();
}

// One "Traiter" after the report, through the recorder.
struct OutputCase
{
    const char* name;
    QString name1;
    // An empty name skips that output without a message, even when its text differs from the
    // source, as emptySecondNameIsSilent shows.
    QString name2;
    QString output1;
    QString output2;
    // Replies in the order in which the questions come; in these cases 1 agrees and 2 declines.
    QList<qint16> answers;
    QStringList messages; // localisation keys, "exists:<name>" for the name question
    // The entries must be in name order, because the folder is read with QDir::Name and the two
    // lists are compared entry by entry.
    QStringList files;    // name=content expected afterwards in the folder, source included
};

class WriteOutputsTest : public ::testing::TestWithParam<OutputCase>
{
};

// Written to disk and also passed as the first text of the Run. An output that differs from it
// only in letter case raises the Txt_FichPasModif question: "SOURCE TEXT" does, "one" does not.
const QString Source = u"source text"_s;

TEST_P(WriteOutputsTest, asksAndWritesEachOutputOnItsOwn)
{
    const OutputCase& c = GetParam();
    QTemporaryDir dir;
    writeFile(dir.filePath(u"src.txt"_s), Source.toUtf8());
    // Two obstacles exist before each case: a file that could be overwritten and a folder that no
    // file may replace.
    writeFile(dir.filePath(u"taken.txt"_s), "already here");
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"afolder"_s));
    const MaybeItem source = GetFitemAbsPath(dir.filePath(u"src.txt"_s), false);
    ASSERT_TRUE(source);

    test::Recorder io;
    io.answers = c.answers;
    // Each column has one entry, the file name, and no replacement rows follow, as the texts in
    // the Run are already made.
    const ReplacementTable table{{u"src.txt"_s}, {c.name1}, {c.name2}};
    const replace::Run run{{Source, c.output1, c.output2}, {}};
    writeOutputs(*source, table, run, 2, io);

    QStringList expected;
    for (const QString& key : c.messages) {
        // The prefix "exists:" is 7 characters long, so "exists:a.txt" leaves a.txt to be set into
        // the question; other keys are looked up as they are.
        expected << (key.startsWith(u"exists:")
                         ? u"Un fichier nommé \u201C"_s + key.mid(7) + u"\u201D existe déjà."_s
                         : Localisation::lookup(u"Localisation."_s + key));
    }
    EXPECT_EQ(io.messages(), expected);
    QStringList files;
    // Hidden files are listed too, so a temporary left behind under a dotted name would make the
    // comparison fail. Folders are not listed, which is why afolder has its own check below.
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        files << name + u'=' + QString::fromUtf8(readFile(dir.filePath(name)));
    EXPECT_EQ(files, c.files);
    EXPECT_TRUE(QFileInfo(dir.filePath(u"afolder"_s)).isDir());
    // The name "../escape.txt" would land in the parent of the temporary folder, outside the
    // listing above.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(dir.path()).absolutePath() + u"/escape.txt"_s));
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, WriteOutputsTest,
    ::testing::Values(
        OutputCase{"bothWritten",
                   u"a.txt"_s,
                   u"b.txt"_s,
                   u"one"_s,
                   u"two"_s,
                   {},
                   {},
                   {u"a.txt=one"_s, u"b.txt=two"_s, u"src.txt=source text"_s,
                    u"taken.txt=already here"_s}},
        OutputCase{"caseOnlyChangeAskedAndRefused",
                   u"a.txt"_s,
                   u""_s,
                   u"SOURCE TEXT"_s,
                   u""_s,
                   {2},
                   {u"Txt_FichPasModif"_s},
                   {u"src.txt=source text"_s, u"taken.txt=already here"_s}},
        OutputCase{"caseOnlyChangeAskedAndKept",
                   u"a.txt"_s,
                   u""_s,
                   u"SOURCE TEXT"_s,
                   u""_s,
                   {1},
                   {u"Txt_FichPasModif"_s},
                   {u"a.txt=SOURCE TEXT"_s, u"src.txt=source text"_s, u"taken.txt=already here"_s}},
        OutputCase{"sameNameForBothOutputs",
                   u"a.txt"_s,
                   u"a.txt"_s,
                   u"one"_s,
                   u"two"_s,
                   {1},
                   {u"exists:a.txt"_s},
                   {u"a.txt=two"_s, u"src.txt=source text"_s, u"taken.txt=already here"_s}},
        OutputCase{"existingKeptWhenNotReplaced",
                   u"taken.txt"_s,
                   u""_s,
                   u"one"_s,
                   u""_s,
                   {2},
                   {u"exists:taken.txt"_s},
                   {u"src.txt=source text"_s, u"taken.txt=already here"_s}},
        OutputCase{"outputNamedLikeTheSourceReplacesIt",
                   u"src.txt"_s,
                   u""_s,
                   u"new text"_s,
                   u""_s,
                   {1},
                   {u"exists:src.txt"_s},
                   {u"src.txt=new text"_s, u"taken.txt=already here"_s}},
        OutputCase{"aFolderOfThatNameCannotBeReplaced",
                   u"afolder"_s,
                   u""_s,
                   u"one"_s,
                   u""_s,
                   {1},
                   {u"exists:afolder"_s, u"Txt_Rempl_Imposs"_s},
                   {u"src.txt=source text"_s, u"taken.txt=already here"_s}},
        OutputCase{"pathsInNamesAreRefused",
                   u"../escape.txt"_s,
                   u"sub/x.txt"_s,
                   u"one"_s,
                   u"two"_s,
                   {},
                   {u"Txt_ErreurEcritFich"_s, u"Txt_ErreurEcritFich"_s},
                   {u"src.txt=source text"_s, u"taken.txt=already here"_s}},
        OutputCase{"dotNamesAreRefused",
                   u".."_s,
                   u"."_s,
                   u"one"_s,
                   u"two"_s,
                   {},
                   {u"Txt_ErreurEcritFich"_s, u"Txt_ErreurEcritFich"_s},
                   {u"src.txt=source text"_s, u"taken.txt=already here"_s}},
        OutputCase{"emptySecondNameIsSilent",
                   u"a.txt"_s,
                   u""_s,
                   u"one"_s,
                   u"two"_s,
                   {},
                   {},
                   {u"a.txt=one"_s, u"src.txt=source text"_s, u"taken.txt=already here"_s}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WriteOutputs, nothingIsWrittenAfterStop)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(u"src.txt"_s), "s");
    test::Recorder io;
    // The 0 stands where the parameterised test passes 2; with it, good names and changed texts
    // still give no message and no file.
    writeOutputs(*GetFitemAbsPath(dir.filePath(u"src.txt"_s), false),
                 {{u"src.txt"_s}, {u"a.txt"_s}, {u"b.txt"_s}}, {{u"s"_s, u"1"_s, u"2"_s}, {}}, 0,
                 io);
    EXPECT_TRUE(io.events.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"src.txt"_s});
}

#ifdef Q_OS_UNIX
// A full disk, as a POSIX size limit makes one.
TEST(ReplaceFileAtomically, aFailedWriteLeavesTheOldFileAndNoTemporary)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(u"out.txt"_s), "old content");
    const FolderItem folder = *GetFitemAbsPath(dir.path(), false);

    // 4096 bytes cannot fit under a limit of 512, so the write cannot complete.
    const bool written = test::withFileSizeLimit(
        512, [&] { return replaceFileAtomically(folder, u"out.txt"_s, QByteArray(4096, 'x')); });

    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(dir.filePath(u"out.txt"_s)), QByteArray("old content"));
    // Only out.txt may remain, hidden files included: partly written data must not stay under
    // another name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"out.txt"_s});
}
#endif

#ifdef Q_OS_UNIX
// POSIX modes and umask.
TEST(ReplaceFileAtomically, aReplacedOutputKeepsItsModeAndANewOneFollowsTheUmask)
{
    QTemporaryDir dir;
    const FolderItem folder = *GetFitemAbsPath(dir.path(), false);
    // Gives the mode bits of a file in the folder. If stat fails, the expectation records it and
    // the zeroed struct yields mode 0.
    const auto modeOf = [&](const QString& name) {
        struct stat info
        {
        };
        EXPECT_EQ(::stat(QFile::encodeName(dir.filePath(name)).constData(), &info), 0);
        // The mask drops the file-type bits and keeps the permissions with setuid, setgid and
        // sticky, so 0100660 becomes 0660.
        return info.st_mode & 07777;
    };
    writeFile(dir.filePath(u"kept.txt"_s), "old");
    // chmod is not subject to the umask, so the starting mode is exactly 0660 whatever environment
    // the test runs in.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath(u"kept.txt"_s)).constData(), 0660), 0);

    // The umask belongs to the whole process, so it is put back straight after the two calls.
    // Those use EXPECT because a failed ASSERT would return before the restore and leave later
    // tests with the changed umask.
    const mode_t saved = ::umask(077);
    EXPECT_TRUE(replaceFileAtomically(folder, u"kept.txt"_s, "new"));
    EXPECT_TRUE(replaceFileAtomically(folder, u"fresh.txt"_s, "new"));
    ::umask(saved);

    // 0660 has group bits that a umask of 077 would strip, so finding them shows that the old
    // file's mode was kept. For the new file, 0666 without the 077 bits is 0600.
    EXPECT_EQ(modeOf(u"kept.txt"_s), 0660u);
    EXPECT_EQ(modeOf(u"fresh.txt"_s), 0600u);
    EXPECT_EQ(readFile(dir.filePath(u"kept.txt"_s)), QByteArray("new"));
}
#endif

#ifdef Q_OS_UNIX
// Symbolic links.
TEST(ReplaceFileAtomically, aLinkIsReplacedNotFollowed)
{
    QTemporaryDir dir;
    // The link's target lives in a second folder, so writing through the link would show up as a
    // changed file there.
    QTemporaryDir elsewhere;
    writeFile(elsewhere.filePath(u"target.txt"_s), "outside");
    ASSERT_TRUE(QFile::link(elsewhere.filePath(u"target.txt"_s), dir.filePath(u"out.txt"_s)));
    EXPECT_TRUE(replaceFileAtomically(*GetFitemAbsPath(dir.path(), false), u"out.txt"_s, "new"));
    EXPECT_FALSE(QFileInfo(dir.filePath(u"out.txt"_s)).isSymLink());
    EXPECT_EQ(readFile(dir.filePath(u"out.txt"_s)), QByteArray("new"));
    EXPECT_EQ(readFile(elsewhere.filePath(u"target.txt"_s)), QByteArray("outside"));
    // A file left with an owner-only mode such as 0600 fails here.
    EXPECT_TRUE(
        QFileInfo(dir.filePath(u"out.txt"_s)).permissions().testFlag(QFileDevice::ReadOther));
}
#endif

} // namespace
