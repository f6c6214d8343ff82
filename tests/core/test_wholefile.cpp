/*
 * Checks, on real files in a temporary directory, that a whole-file write either puts the new
 * content in place or leaves the old content as it was. Each test prepares an entry, calls
 * writeWholeFile and then looks at the content, the lstat data and often the directory listing. A
 * plain file is replaced by a new one that takes over its mode and owner, while a file with a
 * second hard link is rewritten in place. The listings would also show a temporary file left
 * behind.
 */
#include "core/wholefile.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::readFile;
using kv::test::writeFile;

namespace {

// lstat does not follow a symbolic link, so a link is reported as itself; the link test depends on
// this. If the call fails, the expectation is recorded and a zeroed structure is returned, so the
// test goes on.
struct stat statOf(const QString& path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info;
}

// Hidden and System bring in dot files and special entries, so a leftover under such a name would
// be seen. Sorting by name gives the comparisons a fixed order.
QStringList entries(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

TEST(WriteWholeFile, aReplacedFileKeepsItsMode)
{
    const bool root = ::geteuid() == 0;
    for (const mode_t mode : {0644, 0600, 0640, 0755, 0664, 0444, 0400}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"scenery_packs.ini"_s);
        writeFile(path, "old");
        // chmod sets the exact bits, whatever the umask. With 0664 and a umask of 022, a
        // replacement merely created with that mode would end up as 0644 and fail below.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        // A file its owner may not write is refused, as the system would; root may write it, and
        // it stays read-only.
        const bool writable = root || (mode & S_IWUSR);

        EXPECT_EQ(writeWholeFile(path, "new"), writable) << std::oct << mode;

        EXPECT_EQ(readFile(path), writable ? QByteArray("new") : QByteArray("old"))
            << std::oct << mode;
        // The mask 07777 removes the file type bits from st_mode and keeps the permissions with
        // the set-id and sticky bits.
        EXPECT_EQ(statOf(path).st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ(entries(dir), QStringList{u"scenery_packs.ini"_s}) << std::oct << mode;
    }
}

TEST(WriteWholeFile, aReplacedFileKeepsItsOwnerAndGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    QTemporaryDir dir;
    const QString path = dir.filePath(u"scenery_packs.ini"_s);
    writeFile(path, "old");
    const QByteArray name = QFile::encodeName(path);
    // The two ids differ, so an exchange of owner and group would be noticed. chown takes plain
    // numbers, and no such account has to exist.
    ASSERT_EQ(::chown(name.constData(), 4321, 4322), 0);
    const ino_t before = statOf(path).st_ino;

    ASSERT_TRUE(writeWholeFile(path, "new"));

    const struct stat after = statOf(path);
    EXPECT_EQ(after.st_uid, 4321u);
    EXPECT_EQ(after.st_gid, 4322u);
    EXPECT_NE(after.st_ino, before) << "replaced by a new file, not written over";
    EXPECT_EQ(readFile(path), QByteArray("new"));
}

TEST(WriteWholeFile, aNewFileTakesItsModeFromTheUmask)
{
    for (const mode_t mask : {022, 077, 002}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"new.ini"_s);
        // The umask belongs to the whole process. It is put back before the first assertion,
        // because a failed ASSERT leaves the function and later tests would run with the wrong
        // mask.
        const mode_t saved = ::umask(mask);
        const bool written = writeWholeFile(path, "content");
        ::umask(saved);

        ASSERT_TRUE(written) << std::oct << mask;
        // For the masks 022, 077 and 002 this gives 0644, 0600 and 0664.
        EXPECT_EQ(statOf(path).st_mode & 07777, 0666 & ~mask) << std::oct << mask;
        EXPECT_EQ(readFile(path), QByteArray("content"));
    }
}

TEST(WriteWholeFile, aFileWithAnotherNameIsWrittenInPlaceAndBothNamesSeeIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"scenery_packs.ini"_s);
    const QString other = dir.filePath(u"other name.ini"_s);
    // The old content is longer on purpose: a write in place that did not shorten the file would
    // leave its tail after "new".
    writeFile(path, "old content, longer than the new");
    // Renaming a new file over one name would separate the two names, and the other would keep the
    // old content. The inode and the link count checked below show that this did not happen.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    const ino_t before = statOf(path).st_ino;

    ASSERT_TRUE(writeWholeFile(path, "new"));

    EXPECT_EQ(readFile(path), QByteArray("new"));
    EXPECT_EQ(readFile(other), QByteArray("new"));
    const struct stat after = statOf(path);
    EXPECT_EQ(after.st_ino, before);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(dir), (QStringList{u"other name.ini"_s, u"scenery_packs.ini"_s}));
}

TEST(WriteWholeFile, aFailedWriteInPlacePutsTheOldContentBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"scenery_packs.ini"_s);
    const QString other = dir.filePath(u"linked.ini"_s);
    const QByteArray old = "I\n1000 Version\nSCENERY\nold content\n";
    writeFile(path, old);
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);

    // The 4096 bytes cannot fit under the limit, so the write fails after the file may already
    // have been changed. The old content is only 35 bytes and can be put back under the same
    // limit.
    const bool written =
        test::withFileSizeLimit(1024, [&] { return writeWholeFile(path, QByteArray(4096, 'x')); });

    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(readFile(other), old);
    EXPECT_EQ(statOf(path).st_nlink, 2u);
    EXPECT_EQ(entries(dir), (QStringList{u"linked.ini"_s, u"scenery_packs.ini"_s}));
}

TEST(WriteWholeFile, aLinkLeadsToItsTargetOrGivesWayAsAsked)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"target.ini"_s);
    const QString link = dir.filePath(u"link.ini"_s);
    writeFile(target, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(target, link));

    ASSERT_TRUE(writeWholeFile(link, "through", AtLink::WriteTarget));
    EXPECT_EQ(readFile(target), QByteArray("through"));
    EXPECT_EQ(statOf(target).st_mode & 07777, 0600u);
    EXPECT_TRUE(S_ISLNK(statOf(link).st_mode));

    // The umask is fixed so that the mode is known: 0666 without 022 is 0644. The file that
    // replaces the link is a new one and does not take the 0600 of the target.
    const mode_t saved = ::umask(022);
    const bool replaced = writeWholeFile(link, "instead", AtLink::Replace);
    ::umask(saved);
    ASSERT_TRUE(replaced);
    EXPECT_TRUE(S_ISREG(statOf(link).st_mode));
    EXPECT_EQ(statOf(link).st_mode & 07777, 0644u);
    EXPECT_EQ(readFile(link), QByteArray("instead"));
    EXPECT_EQ(readFile(target), QByteArray("through"));
}

TEST(WriteWholeFile, whatIsNotAFileIsLeftAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"folder.ini"_s));
    EXPECT_FALSE(writeWholeFile(dir.filePath(u"folder.ini"_s), "x"));
    EXPECT_FALSE(writeWholeFile(dir.filePath(u"missing/x.ini"_s), "x"));
    const QString fifo = dir.filePath(u"pipe.ini"_s);
    // Opening a pipe for writing normally waits for a reader, and there is none here. The write
    // has to refuse the pipe without such an open, or the test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    EXPECT_FALSE(writeWholeFile(fifo, "x"));
    EXPECT_TRUE(S_ISFIFO(statOf(fifo).st_mode));
}

} // namespace
