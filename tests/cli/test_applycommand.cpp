/*
 * Runs the command line tool in a temporary folder and judges it by its exit code, its two output
 * streams and the bytes left on disk. The fixture lays down three packs and a model that orders
 * them Alpha, Beta, Gamma; a test of the write then puts its own ini in place, runs apply() and
 * reads the file back. The exit codes expected are 0 for a file written or a dry run, 1 for a file
 * written with a message, 2 for an error that leaves the file as it was, 3 for nothing to do and
 * 64 for a bad command line.
 */
#include "core/files/filestamp.h"
#include "support/clirun.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include "support/rewriter.h"

#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;
using kv::fileMetadata;
using kv::FileStamp;
using kv::test::CliResult;
using kv::test::dis;
using kv::test::en;
using kv::test::readFile;
using kv::test::runCli;
using kv::test::spack;
using kv::test::writeFile;

namespace {

// The command, run in `dir` with HOME there too, so that X-Plane's records are the test's own.
class ApplyTest : public ::testing::Test
{
protected:
    // No ini is written here, so a test that calls apply() has to call writeIni() first.
    void SetUp() override
    {
        for (const QString& name : {u"Alpha"_s, u"Beta"_s, u"Gamma"_s})
            ASSERT_TRUE(QDir(dir.path()).mkpath(u"Custom Scenery/"_s + name));
        // The model has no final newline, while the tests add one to the ini: spack joins its
        // lines without ending the last.
        writeFile(dir.filePath(u"model.ini"_s),
                  spack({en(u"Alpha"_s), en(u"Beta"_s), en(u"Gamma"_s)}).toUtf8());
    }

    // Relative paths in args resolve against the temporary folder. sizeLimit stays empty except
    // where a test wants the write itself to fail.
    CliResult run(const QStringList& args, std::optional<qint64> sizeLimit = std::nullopt) const
    {
        return runCli(args, dir.path(), dir.path(), sizeLimit);
    }
    // Extra options go after the fixed ones. A test that needs another model or another --ini
    // value has to use run(), since giving either option twice is refused.
    CliResult apply(const QStringList& extra = {},
                    std::optional<qint64> sizeLimit = std::nullopt) const
    {
        return run(QStringList{u"apply"_s, u"--model"_s, u"model.ini"_s, u"--ini"_s, Ini} + extra,
                   sizeLimit);
    }
    // The command gets Ini as a relative path; the test process does not run in that folder, so it
    // needs the full one.
    QString iniPath() const { return dir.filePath(Ini); }
    void writeIni(const QByteArray& bytes) const { writeFile(iniPath(), bytes); }
    // Which file the path leads to, and when it was last written.
    std::optional<FileStamp> identity() const { return fileMetadata(iniPath()); }

    const QString Ini = u"Custom Scenery/scenery_packs.ini"_s;
    // Deleted with its contents along with the fixture. GoogleTest builds a new fixture for each
    // test, so files do not pass from one to the next.
    QTemporaryDir dir;
};

TEST_F(ApplyTest, writesWhatReorderPrintsAndThenFindsNothingToDo)
{
    writeIni((spack({en(u"Gamma"_s), dis(u"Beta"_s), en(u"Alpha"_s)}) + u'\n').toUtf8());
    // The reference has to be taken before apply runs, because apply changes the very file that
    // reorder reads.
    const CliResult printed = run({u"reorder"_s, u"--model"_s, u"model.ini"_s, u"--ini"_s, Ini});
    ASSERT_EQ(printed.exitCode, 0);

    const CliResult applied = apply();
    EXPECT_EQ(applied.exitCode, 0) << applied.err.toStdString();
    // The report goes to standard error, so that standard output stays empty unless there is a
    // difference to print.
    EXPECT_TRUE(applied.out.isEmpty());
    EXPECT_EQ(readFile(iniPath()), printed.out);
    EXPECT_TRUE(applied.err.contains(u"Enregistré"_s));

    // Already in order: not rewritten at all.
    const std::optional<FileStamp> before = identity();
    // Two empty stamps would compare equal further down and prove nothing, so the file must be
    // there first.
    ASSERT_TRUE(before);
    const CliResult again = apply();
    EXPECT_EQ(again.exitCode, 3);
    EXPECT_TRUE(again.err.contains(u"déjà dans cet ordre"_s));
    // A rewrite with the same bytes would pass the content check below; only the stamp gives it
    // away.
    EXPECT_EQ(identity(), before);
    EXPECT_EQ(readFile(iniPath()), printed.out);
}

// A message does not stop the write: the exit code turns to 1, yet the new order is on disk.
TEST_F(ApplyTest, messagesGoToStandardErrorAndExitWithOne)
{
    // "Removed" has no folder and no place in the model; it stays in the file, last. Gamma is the
    // opposite case, in the model and on disk but not in the ini, and it is not added.
    writeIni((spack({en(u"Beta"_s), en(u"Alpha"_s), en(u"Removed"_s)}) + u'\n').toUtf8());
    const CliResult applied = apply();
    EXPECT_EQ(applied.exitCode, 1);
    EXPECT_TRUE(applied.err.contains(u" - Removed"_s)) << applied.err.toStdString();
    EXPECT_EQ(readFile(iniPath()),
              (spack({en(u"Alpha"_s), en(u"Beta"_s), en(u"Removed"_s)}) + u'\n').toUtf8());
}

TEST_F(ApplyTest, theArchiveCopyComesFirstAndAMissingArchiveFolderStopsTheWrite)
{
    const QByteArray old =
        (spack({en(u"Beta"_s), en(u"Alpha"_s), en(u"Gamma"_s)}) + u'\n').toUtf8();
    writeIni(old);

    // The folder does not exist yet. The command must not create it, nor go on without the copy:
    // the ini has to keep its old order.
    const CliResult missing = apply({u"--archive"_s, u"archives"_s});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.contains(u"Rien n'a été écrit"_s)) << missing.err.toStdString();
    EXPECT_EQ(readFile(iniPath()), old);

    ASSERT_TRUE(QDir(dir.path()).mkdir(u"archives"_s));
    const CliResult archived = apply({u"--archive"_s, u"archives"_s});
    EXPECT_EQ(archived.exitCode, 0) << archived.err.toStdString();
    const QStringList copies = QDir(dir.filePath(u"archives"_s)).entryList(QDir::Files);
    // Fatal on a wrong count, because copies.at(0) below needs an entry.
    ASSERT_EQ(copies.size(), 1);
    // The stamp is four, two and two digits, an underscore, then three pairs parted by
    // apostrophes, as Windows file names cannot hold colons.
    EXPECT_TRUE(
        QRegularExpression(u"^scenery_packs_\\d{4}-\\d\\d-\\d\\d_\\d\\d'\\d\\d'\\d\\d\\.ini$"_s)
            .match(copies.at(0))
            .hasMatch())
        << copies.at(0).toStdString();
    // The copy must hold the text from before the write; one taken afterwards would match the new
    // order instead.
    EXPECT_EQ(readFile(dir.filePath(u"archives/"_s + copies.at(0))), old);
    EXPECT_NE(readFile(iniPath()), old);
}

TEST_F(ApplyTest, aDryRunPrintsTheDifferenceAndWritesNothing)
{
    const QByteArray old =
        (spack({en(u"Beta"_s), en(u"Alpha"_s), en(u"Gamma"_s)}) + u'\n').toUtf8();
    writeIni(old);
    const CliResult dry = apply({u"--dry-run"_s});
    EXPECT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    const QString path = QDir::toNativeSeparators(iniPath());
    const QStringList header = spack({}).split(u'\n');
    // The hunk header below counts on this: three header lines and three packs make the 6 in "-1,6
    // +1,6".
    ASSERT_EQ(header.size(), 3);
    // Both names are the same path, since the comparison is between the file as it is and as it
    // would become.
    QString expected = u"--- "_s + path + u"\n+++ "_s + path + u"\n@@ -1,6 +1,6 @@\n"_s;
    for (const QString& line : header)
        expected += u' ' + line + u'\n';
    // Beta, Alpha, Gamma becomes Alpha, Beta, Gamma by moving Beta alone: it is taken out above
    // Alpha and put back below, while Alpha and Gamma are context.
    expected += u'-' + en(u"Beta"_s) + u"\n "_s + en(u"Alpha"_s) + u"\n+"_s + en(u"Beta"_s)
                + u"\n "_s + en(u"Gamma"_s) + u'\n';
    EXPECT_EQ(QString::fromUtf8(dry.out), expected);
    EXPECT_EQ(readFile(iniPath()), old);
}

TEST_F(ApplyTest, nothingIsWrittenForAnErrorOrAFailedWrite)
{
    const QByteArray old = (spack({en(u"Beta"_s), en(u"Alpha"_s)}) + u'\n').toUtf8();
    writeIni(old);

    // The model is refused for its first line, before the ini could be touched.
    writeFile(dir.filePath(u"broken.ini"_s), "<html>not a model</html>");
    const CliResult broken = run({u"apply"_s, u"--model"_s, u"broken.ini"_s, u"--ini"_s, Ini});
    EXPECT_EQ(broken.exitCode, 2);
    EXPECT_TRUE(broken.err.contains(u"Content should begin with"_s));
    EXPECT_EQ(readFile(iniPath()), old);

#ifdef Q_OS_UNIX
    // A file that may not grow past 64 bytes: the write fails, the old file stays whole.
    const CliResult cut = apply({}, 64);
    EXPECT_EQ(cut.exitCode, 2);
    EXPECT_TRUE(cut.err.contains(u"n'a pas pu être écrit"_s)) << cut.err.toStdString();
    EXPECT_EQ(readFile(iniPath()), old);
    // Hidden files are listed too, so a temporary file left behind by the failed write would show
    // up here.
    EXPECT_EQ(QDir(dir.filePath(u"Custom Scenery"_s)).entryList(QDir::Files | QDir::Hidden),
              QStringList{u"scenery_packs.ini"_s});
#endif
}

#ifdef Q_OS_UNIX
// The other program writes with POSIX calls.
TEST_F(ApplyTest, aFileAnotherProgramIsWritingIsLeftToItAndTheCommandSaysSo)
{
    const QByteArray theirs =
        (spack({dis(u"Gamma"_s), en(u"Beta"_s), en(u"Alpha"_s)}) + u'\n').toUtf8();
    writeIni((spack({en(u"Beta"_s), en(u"Alpha"_s)}) + u'\n').toUtf8());
    // Another program rewrites the file slowly, a byte at a time, all through the command's run.
    {
        // The writer lives until the closing brace, so it covers the whole run of the command; the
        // check after the block relies on its text being complete by then.
        kv::test::Rewriter writer(iniPath(), theirs, std::chrono::microseconds(0), 1,
                                  std::chrono::milliseconds(12));
        const CliResult result = apply();
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.err.contains(u"a changé pendant qu'il était lu"_s))
            << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(u"Rien n'a été écrit."_s));
    }
    // Had the command written its own order from a half-read file, the other program's text would
    // be lost or mixed here.
    EXPECT_EQ(readFile(iniPath()), theirs);

    // Once it is done, the order is put back, its on/off states kept.
    const CliResult after = apply();
    EXPECT_EQ(after.exitCode, 0) << after.err.toStdString();
    // Compared as a prefix because spack's text lacks the final newline.
    EXPECT_TRUE(readFile(iniPath()).startsWith(
        (spack({en(u"Alpha"_s), en(u"Beta"_s), dis(u"Gamma"_s)})).toUtf8()));
}
#endif

#ifdef Q_OS_UNIX
// POSIX modes.
TEST_F(ApplyTest, aReadOnlyFileIsNotWrittenEvenByRoot)
{
    const QByteArray old = (spack({en(u"Beta"_s), en(u"Alpha"_s)}) + u'\n').toUtf8();
    writeIni(old);
    // Root may open a file for writing whatever its mode, and replacing a file by renaming depends
    // on the folder's rights, so the command has to look at the mode itself.
    ASSERT_EQ(::chmod(QFile::encodeName(iniPath()).constData(), 0444), 0);

    const CliResult result = apply();

    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.contains(u"est en lecture seule"_s)) << result.err.toStdString();
    EXPECT_EQ(readFile(iniPath()), old);
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(iniPath()).constData(), &info), 0);
    // The mask drops the file type bits and keeps the permissions, which the refused write must
    // not have changed.
    EXPECT_EQ(info.st_mode & 07777, 0444u);
}
#endif

TEST_F(ApplyTest, installsListsWhatXPlaneRecordedAndXp12NamesItsFile)
{
    // The stale folder is recorded first but does not exist: installs still lists it as absent,
    // while xp12 must lead to the second record, whose file is there.
    const QString xp12 = dir.filePath(u"X-Plane 12"_s);
    const QString stale = dir.filePath(u"Old X-Plane 12"_s);
    const QString xp11 = dir.filePath(u"X-Plane 11"_s);
    for (const QString& name : {u"Alpha"_s, u"Beta"_s})
        ASSERT_TRUE(QDir(xp12).mkpath(u"Custom Scenery/"_s + name));
    writeFile(xp12 + u"/Custom Scenery/scenery_packs.ini"_s,
              (spack({en(u"Beta"_s), en(u"Alpha"_s)}) + u'\n').toUtf8());
    writeFile(xp11 + u"/Custom Scenery/scenery_packs.ini"_s, "I\n1000 Version\nSCENERY\n");
    writeFile(dir.filePath(u".x-plane/x-plane_install_12.txt"_s),
              (stale + u"\n"_s + xp12 + u"\n"_s).toUtf8());
    // This record ends in a carriage return and newline; a return kept in the path would spoil
    // both the printed line and the search for the file.
    writeFile(dir.filePath(u".x-plane/x-plane_install_11.txt"_s), (xp11 + u"\r\n"_s).toUtf8());

    const CliResult listed = run({u"installs"_s});
    EXPECT_EQ(listed.exitCode, 0);
    const auto ini = [](const QString& folder) {
        return QDir::toNativeSeparators(folder + u"/Custom Scenery/scenery_packs.ini"_s);
    };
    EXPECT_EQ(QString::fromUtf8(listed.out),
              u"X-Plane 12 : "_s + stale + u"\n  "_s + ini(stale) + u" (absent)\n"_s
                  + u"X-Plane 12 : "_s + xp12 + u"\n  "_s + ini(xp12) + u" (présent)\n"_s
                  + u"X-Plane 11 : "_s + xp11 + u"\n  "_s + ini(xp11) + u" (présent)\n"_s);

    const CliResult applied =
        run({u"apply"_s, u"--model"_s, u"model.ini"_s, u"--ini"_s, u"xp12"_s});
    EXPECT_EQ(applied.exitCode, 0) << applied.err.toStdString();
    EXPECT_EQ(readFile(ini(xp12)), (spack({en(u"Alpha"_s), en(u"Beta"_s)}) + u'\n').toUtf8());

    // Exit 2 and not 64: the command line is well formed, there is just no such install.
    const CliResult none = run({u"reorder"_s, u"--model"_s, u"model.ini"_s, u"--ini"_s, u"xp10"_s});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(none.err.contains(u"Aucune installation d'X-Plane 10"_s));

    // The X-Plane folders are still on disk, so this shows that installs goes by the records
    // alone.
    ASSERT_TRUE(QFile::remove(dir.filePath(u".x-plane/x-plane_install_12.txt"_s)));
    ASSERT_TRUE(QFile::remove(dir.filePath(u".x-plane/x-plane_install_11.txt"_s)));
    EXPECT_EQ(run({u"installs"_s}).exitCode, 2);
}

TEST_F(ApplyTest, optionsOfAnotherCommandAreRefused)
{
    // "m" and "i" name no files, so exit 64 rather than 2 also shows that the arguments are judged
    // before a file is read. The last two lists lack required options and the value of --archive.
    for (const QStringList& args :
         {QStringList{u"apply"_s, u"--model"_s, u"m"_s, u"--ini"_s, u"i"_s, u"--json"_s},
          QStringList{u"reorder"_s, u"--model"_s, u"m"_s, u"--ini"_s, u"i"_s, u"--dry-run"_s},
          QStringList{u"installs"_s, u"--model"_s, u"m"_s}, QStringList{u"apply"_s},
          QStringList{u"apply"_s, u"--model"_s, u"m"_s, u"--ini"_s, u"i"_s, u"--archive"_s}}) {
        const CliResult result = run(args);
        EXPECT_EQ(result.exitCode, 64) << args.join(u' ').toStdString();
        EXPECT_TRUE(result.out.isEmpty());
    }
}

} // namespace
