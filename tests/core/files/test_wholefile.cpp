/*
 * Runs writeWholeFile() against real files and compares what it leaves with what was there:
 * content, mode, owner, links, attributes and the folder's listing. The inode number tells the two
 * ways of writing apart, since it stays the same when a file is written in place and changes when
 * a new file takes over the name. Replacement is the usual way; a second hard link or an attribute
 * that cannot be copied forces writing in place. Stamps from readStamped() or from an earlier
 * write let a save notice that the file has changed since. Tests that need root or particular file
 * system features skip themselves where these are absent.
 */
#include "core/files/wholefile.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::readFile;
using kv::test::writeFile;

namespace {

// lstat() describes a symbolic link itself rather than its target, which the link test relies on.
// If the call fails, the expectation reports it and the caller gets a zeroed structure.
struct stat statOf(const QString& path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info;
}

// Leftovers of a write have names starting with a dot, so without QDir::Hidden the checks for a
// clean folder would pass whatever was left. Subfolders are not listed.
QStringList entries(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

TEST(WriteWholeFile, aReplacedFileKeepsItsModeAndAReadOnlyOneIsRefusedForEveryone)
{
    const bool root = ::geteuid() == 0;
    for (const mode_t mode : {0644, 0600, 0640, 0755, 0664, 0200, 0444, 0400, 0555, 0044, 0000}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"scenery_packs.ini"_s);
        writeFile(path, "old");
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        // No write bit for anyone is the user's "do not touch", which root respects as well.
        const bool readOnly = (mode & 0222) == 0;
        // Root is not held back by permission bits, so for root one write bit anywhere is enough,
        // while the owner needs the owner's bit. Mode 0200 can therefore be written and 0044
        // cannot.
        const bool writable = !readOnly && (root || (mode & S_IWUSR));

        const WriteResult result = writeWholeFile(path, "new");

        EXPECT_EQ(bool(result), writable) << std::oct << mode;
        if (readOnly) {
            EXPECT_EQ(result.status, WriteResult::Status::ReadOnly) << std::oct << mode;
        }
        EXPECT_EQ(readFile(path), writable ? QByteArray("new") : QByteArray("old"))
            << std::oct << mode;
        // The mask 07777 drops the file type from st_mode and keeps the permissions along with the
        // setuid, setgid and sticky bits.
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
    // User and group get different numbers so that swapping them would show.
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
        // The umask belongs to the whole process. It is put back before any assertion, because a
        // failing ASSERT returns at once and would leave later tests with the changed mask.
        const mode_t saved = ::umask(mask);
        const bool written = bool(writeWholeFile(path, "content"));
        ::umask(saved);

        ASSERT_TRUE(written) << std::oct << mask;
        // A new file asks for 0666 and loses the mask's bits: 022 gives 0644, 077 gives 0600 and
        // 002 gives 0664.
        EXPECT_EQ(statOf(path).st_mode & 07777, 0666 & ~mask) << std::oct << mask;
        EXPECT_EQ(readFile(path), QByteArray("content"));
    }
}

TEST(WriteWholeFile, aFileWithAnotherNameIsWrittenInPlaceAndBothNamesSeeIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"scenery_packs.ini"_s);
    const QString other = dir.filePath(u"other name.ini"_s);
    // The old content is the longer one, so writing in place without cutting the file to its new
    // length would leave a tail behind.
    writeFile(path, "old content, longer than the new");
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    const ino_t before = statOf(path).st_ino;

    ASSERT_TRUE(writeWholeFile(path, "new"));

    EXPECT_EQ(readFile(path), QByteArray("new"));
    EXPECT_EQ(readFile(other), QByteArray("new"));
    const struct stat after = statOf(path);
    // Giving the name to a new file would part the two names and leave the other one with the old
    // content, so the inode and its link count of 2 must stay.
    EXPECT_EQ(after.st_ino, before);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(dir), (QStringList{u"other name.ini"_s, u"scenery_packs.ini"_s}));

    // The program's own file gives way instead: the other name keeps the old content.
    ASSERT_TRUE(writeWholeFile(path, "own", AtLink::ReplaceAny));
    EXPECT_EQ(readFile(path), QByteArray("own"));
    EXPECT_EQ(readFile(other), QByteArray("new"));
    EXPECT_NE(statOf(path).st_ino, before);
    EXPECT_EQ(statOf(path).st_nlink, 1u);
    EXPECT_EQ(statOf(path).st_mode & 07777, 0640u);
}

TEST(WriteWholeFile, aFailedWriteInPlacePutsTheOldContentBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"scenery_packs.ini"_s);
    const QString other = dir.filePath(u"linked.ini"_s);
    const QByteArray old = "I\n1000 Version\nSCENERY\nold content\n";
    writeFile(path, old);
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);

    // The 4096 new bytes cannot fit under the limit of 1024, but the 35 old ones can, so the write
    // fails while putting the old content back remains possible.
    const bool written = test::withFileSizeLimit(
        1024, [&] { return bool(writeWholeFile(path, QByteArray(4096, 'x'))); });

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

    // With AtLink::Replace the link gives way to a new regular file. Its mode comes from the
    // umask, 0666 without 022 being 0644, and not from the target's 0600.
    const mode_t saved = ::umask(022);
    const bool replaced = bool(writeWholeFile(link, "instead", AtLink::Replace));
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
    // Opening a pipe for writing normally blocks until someone reads from it, so a missing check
    // of the file type could hang here rather than fail.
    const QString fifo = dir.filePath(u"pipe.ini"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    EXPECT_FALSE(writeWholeFile(fifo, "x"));
    EXPECT_TRUE(S_ISFIFO(statOf(fifo).st_mode));
}

// An access-control list as the kernel stores it in system.posix_acl_access.
struct AclEntry
{
    quint16 tag;
    quint16 permissions;
    // Only the User entries below name an id. The others keep all bits set, which is the kernel's
    // value for "no id".
    quint32 id = 0xFFFFFFFF;
};
// Builds a 4-byte version followed by 8 bytes for each entry, so five entries make 44 bytes. The
// kernel expects the entries in the order of their tags, and a mask as soon as a user is named.
QByteArray aclAttribute(std::initializer_list<AclEntry> entries)
{
    QByteArray bytes;
    // The width comes from the argument's type, so callers must pass exactly sized integers. The
    // low byte goes first on any machine: 4321 as a quint32 becomes E1 10 00 00.
    const auto append = [&bytes](auto value) {
        for (size_t i = 0; i < sizeof value; ++i)
            bytes.append(char((value >> (8 * i)) & 0xFF));
    };
    append(quint32(2)); // version
    for (const AclEntry& entry : entries) {
        append(entry.tag);
        append(entry.permissions);
        append(entry.id);
    }
    return bytes;
}
enum : quint16 { UserObj = 1, User = 2, GroupObj = 4, Mask = 0x10, Other = 0x20 };

// An absent attribute gives nullopt, which stays distinct from one with an empty value. Other
// failures give nullopt too, among them a value longer than the 4096 bytes of the buffer.
std::optional<QByteArray> attribute(const QString& path, const char* name)
{
    char value[4096];
    const ssize_t size = ::getxattr(QFile::encodeName(path).constData(), name, value, sizeof value);
    if (size < 0)
        return std::nullopt;
    return QByteArray(value, size);
}

// Flag 0 creates the attribute or replaces it. A false result is what callers take as the sign to
// skip their test.
bool setAttribute(const QString& path, const char* name, const QByteArray& value)
{
    return ::setxattr(QFile::encodeName(path).constData(), name, value.constData(),
                      size_t(value.size()), 0)
           == 0;
}

TEST(WriteWholeFile, aReplacedFileKeepsItsExtendedAttributesAndAccessList)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"scenery_packs.ini"_s);
    writeFile(path, "old");
    // The owner reads and writes, user 4321 too; the owning group only reads. Without the list,
    // the mode's group bits (the mask, rw) would give the group write access.
    const QByteArray acl =
        aclAttribute({{UserObj, 6}, {User, 6, 4321}, {GroupObj, 4}, {Mask, 6}, {Other, 0}});
    if (!setAttribute(path, "system.posix_acl_access", acl)
        || !setAttribute(path, "user.kestrolvandium.note", "kept"))
        GTEST_SKIP() << "this file system keeps no access lists or user attributes";
    // Read after the list is set, because setting it rewrites the mode: owner 6, mask 6 and other
    // 0 show as 0660.
    const mode_t mode = statOf(path).st_mode & 07777;
    const ino_t before = statOf(path).st_ino;

    const WriteResult result = writeWholeFile(path, "new");

    ASSERT_TRUE(result);
    EXPECT_FALSE(result.inPlace);
    EXPECT_NE(statOf(path).st_ino, before) << "replaced by a new file";
    EXPECT_EQ(readFile(path), QByteArray("new"));
    EXPECT_EQ(attribute(path, "system.posix_acl_access"), acl);
    EXPECT_EQ(attribute(path, "user.kestrolvandium.note"), QByteArray("kept"));
    EXPECT_EQ(statOf(path).st_mode & 07777, mode);
}

TEST(WriteWholeFile, aListTheFolderGivesNewFilesIsNotAddedToAFileThatHadNone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"scenery_packs.ini"_s);
    const QByteArray folderDefault =
        aclAttribute({{UserObj, 7}, {User, 7, 4321}, {GroupObj, 5}, {Mask, 7}, {Other, 0}});
    if (!setAttribute(dir.path(), "system.posix_acl_default", folderDefault))
        GTEST_SKIP() << "this file system keeps no access lists";
    writeFile(path, "old");
    // The folder's default list applies to this file as well when it is created, so it is removed
    // first. The chmod comes after, because while a list exists the group bits stand for its mask.
    ASSERT_EQ(::removexattr(QFile::encodeName(path).constData(), "system.posix_acl_access"), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);

    ASSERT_TRUE(writeWholeFile(path, "new"));

    // A replacement file made in this folder inherits the default list too, so keeping the old
    // mode alone would not be enough.
    EXPECT_FALSE(attribute(path, "system.posix_acl_access")) << "user 4321 gained access";
    EXPECT_EQ(statOf(path).st_mode & 07777, 0600u);
}

// Runs `work` in a child process as user 4321, group 4321; its exit status.
template <typename Work> int asAnotherUser(Work&& work)
{
    // The child has its own copy of memory, so expectations failing in it would not reach this
    // process. The exit status is the one result that comes back.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group changes first, since a process that has given up root may no longer change it.
        // Status 90 marks a failure here, apart from the 0 and 1 that the caller's work returns.
        if (::setgid(4321) != 0 || ::setuid(4321) != 0)
            ::_exit(90);
        ::_exit(work());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // 99 stands for a child that did not exit normally, for example one ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST(WriteWholeFile, anAttributeThisUserCannotGiveKeepsTheFileWrittenInPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can set an attribute that its owner cannot";
    QTemporaryDir dir;
    const QString path = dir.filePath(u"scenery_packs.ini"_s);
    writeFile(path, "old content");
    // Only a privileged process may set a security attribute; the file's owner sees it all the
    // same, and may not give it to a new file.
    if (!setAttribute(path, "security.kestrolvandium", "label"))
        GTEST_SKIP() << "this file system keeps no security attributes";
    // The folder changes owner too, so user 4321 can create files in it. Otherwise the folder, and
    // not the attribute, could be what forces writing in place.
    for (const QString& name : {dir.path(), path})
        ASSERT_EQ(::chown(QFile::encodeName(name).constData(), 4321, 4321), 0);
    const ino_t before = statOf(path).st_ino;

    const int status = asAnotherUser([&] {
        const WriteResult result = writeWholeFile(path, "new");
        return result && result.inPlace ? 0 : 1;
    });

    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(path), QByteArray("new"));
    EXPECT_EQ(statOf(path).st_ino, before);
    EXPECT_EQ(attribute(path, "security.kestrolvandium"), QByteArray("label"));
    EXPECT_EQ(entries(dir), QStringList{u"scenery_packs.ini"_s});
}

TEST(WriteWholeFile, aFileChangedSinceItWasReadIsNotReplaced)
{
    // Both ways of writing must check the stamp: a single name is replaced, a hard-linked one is
    // written in place.
    for (const bool hardLinked : {false, true}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"scenery_packs.ini"_s);
        writeFile(path, "as read");
        if (hardLinked) {
            ASSERT_EQ(::link(QFile::encodeName(path).constData(),
                             QFile::encodeName(dir.filePath(u"other name"_s)).constData()),
                      0);
        }
        const StampedRead read = readStamped(path, -1, std::chrono::milliseconds(0));
        ASSERT_EQ(read.status, StampedRead::Status::Read);

        writeFile(path, "by another");
        const WriteResult changed = writeWholeFile(path, "ours", AtLink::WriteTarget, &read.stamp);
        EXPECT_EQ(changed.status, WriteResult::Status::Changed) << hardLinked;
        EXPECT_EQ(readFile(path), QByteArray("by another"));

        const StampedRead reread = readStamped(path, -1, std::chrono::milliseconds(0));
        const WriteResult written =
            writeWholeFile(path, "ours", AtLink::WriteTarget, &reread.stamp);
        EXPECT_TRUE(written) << hardLinked;
        EXPECT_EQ(written.inPlace, hardLinked);
        EXPECT_EQ(readFile(path), QByteArray("ours"));
        // What the file is now, so that the next save can be checked against it.
        EXPECT_TRUE(stillAsRead(written.stamp));

        // A file that has disappeared counts as changed as well, and the save must not bring it
        // back.
        ASSERT_TRUE(QFile::remove(path));
        EXPECT_EQ(writeWholeFile(path, "ours", AtLink::WriteTarget, &written.stamp).status,
                  WriteResult::Status::Changed);
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST(WriteWholeFile, whatAnInterruptedWriteLeftIsRemovedOrKeptAndNamed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"scenery_packs.ini"_s);
    writeFile(path, "old");
    // New content that never got its name, a copy of an old content, what an earlier version
    // left (either kind), a write still going on, and files that only look alike.
    writeFile(dir.filePath(u".scenery_packs.ini.k3x9.new"_s), "half of the new");
    writeFile(dir.filePath(u".scenery_packs.ini.a1b2.old"_s), "the old content");
    writeFile(dir.filePath(u".scenery_packs.ini.zz01.tmp"_s), "either");
    writeFile(dir.filePath(u".scenery_packs.ini.busy.new"_s), "being written");
    writeFile(dir.filePath(u".scenery_packs.ini.backup"_s), "the user's own");
    writeFile(dir.filePath(u".other.ini.k3x9.new"_s), "another file's");
    writeFile(dir.filePath(u".scenery_packs.ini.K3X9.new"_s), "not one of ours");
    const int busy = ::open(QFile::encodeName(dir.filePath(u".scenery_packs.ini.busy.new"_s)),
                            O_RDONLY | O_CLOEXEC);
    ASSERT_GE(busy, 0);
    // An flock lock belongs to one opening of the file, so it also stands against another opening
    // in this same process. It must be held until writeWholeFile() has returned, which is why busy
    // is closed only afterwards.
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);

    const WriteResult result = writeWholeFile(path, "new");
    ::close(busy);

    ASSERT_TRUE(result);
    // Only copies that may hold an old content are named: the .old one and the .tmp one, which
    // could be either kind. The unlocked .new file is removed, and the locked one stays without
    // being reported.
    EXPECT_EQ(result.keptCopies, (QStringList{dir.filePath(u".scenery_packs.ini.a1b2.old"_s),
                                              dir.filePath(u".scenery_packs.ini.zz01.tmp"_s)}));
    EXPECT_EQ(entries(dir),
              (QStringList{u".other.ini.k3x9.new"_s, u".scenery_packs.ini.K3X9.new"_s,
                           u".scenery_packs.ini.a1b2.old"_s, u".scenery_packs.ini.backup"_s,
                           u".scenery_packs.ini.busy.new"_s, u".scenery_packs.ini.zz01.tmp"_s,
                           u"scenery_packs.ini"_s}));
    EXPECT_EQ(readFile(path), QByteArray("new"));

    // A name with what a folder listing's filter would take for wildcards.
    QTemporaryDir other;
    // Taken as a wildcard, [v2] would match a single v or 2 and not the brackets themselves, so
    // the leftover would be missed.
    writeFile(other.filePath(u"model [v2]*.ini"_s), "old");
    writeFile(other.filePath(u".model [v2]*.ini.q1.new"_s), "half");
    ASSERT_TRUE(writeWholeFile(other.filePath(u"model [v2]*.ini"_s), "new"));
    EXPECT_EQ(entries(other), QStringList{u"model [v2]*.ini"_s});
}

TEST(WriteWholeFile, aWriteKilledAtAnyMomentLeavesTheOldFileOrTheNewOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"scenery_packs.ini"_s);
    // The two contents differ in letter and in length, so a mixed, cut or empty file equals
    // neither.
    const QByteArray oldContent(3 * 1024 * 1024, 'o');
    const QByteArray newContent(2 * 1024 * 1024, 'n');
    int sawOld = 0;
    int sawNew = 0;
    for (int round = 0; round < 12; ++round) {
        writeFile(path, oldContent);
        const pid_t child = ::fork();
        if (child == 0) {
            // The child never leaves this loop, so it cannot run on into the rest of the tests;
            // the kill is what ends it.
            for (;;) {
                writeWholeFile(path, newContent);
                writeWholeFile(path, oldContent);
            }
        }
        // The delay grows from 5 ms in the first round to 82 ms in the twelfth, so that the kill
        // falls at different points of a write.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + 7 * round));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        const QByteArray left = readFile(path);
        EXPECT_TRUE(left == oldContent || left == newContent) << "round " << round;
        sawOld += left == oldContent;
        sawNew += left == newContent;
        // Whatever else it left is dealt with by the next write.
        ASSERT_TRUE(writeWholeFile(path, "next"));
        // The killed child's locks are gone once it has been waited for, so the next write can
        // tell its leftovers from a write still going on and clear them.
        EXPECT_EQ(entries(dir), QStringList{u"scenery_packs.ini"_s}) << "round " << round;
    }
    EXPECT_GT(sawOld + sawNew, 0);
}

} // namespace
