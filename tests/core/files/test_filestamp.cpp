#include "core/files/filestamp.h"
#include "core/files/textread.h"
#include "support/fixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

#ifdef Q_OS_UNIX
#include "support/rewriter.h"

#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace kv;
using kv::test::ageFile;
#ifdef Q_OS_UNIX
using kv::test::Rewriter;
#endif
using kv::test::writeFile;

namespace {

TEST(ReadStamped, aSettledFileIsReadWithItsStampAndAnyLaterChangeShows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"scenery_packs.ini"_s);
    writeFile(path, "I\n1000 version\nSCENERY\nAlpha\n");
    ageFile(path);

    const StampedRead read = readStamped(path);
    ASSERT_EQ(read.status, StampedRead::Status::Read);
    EXPECT_EQ(read.bytes, QByteArray("I\n1000 version\nSCENERY\nAlpha\n"));
    EXPECT_EQ(read.stamp.path, path);
    EXPECT_EQ(read.stamp.size, read.bytes.size());
    EXPECT_TRUE(stillAsRead(read.stamp));

    // The same size, and the modification time put back: only the content tells.
    writeFile(path, "I\n1000 version\nSCENERY\nAlpho\n");
    ageFile(path);
    const std::optional<FileStamp> now = fileMetadata(path);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->size, read.stamp.size);
    EXPECT_FALSE(stillAsRead(read.stamp));

    // Another file renamed over it, with the very same bytes.
    writeFile(path, read.bytes);
    const StampedRead again = readStamped(path);
    ASSERT_EQ(again.status, StampedRead::Status::Read);
    writeFile(dir.filePath(u"other"_s), read.bytes);
    ASSERT_EQ(::rename(QFile::encodeName(dir.filePath(u"other"_s)).constData(),
                       QFile::encodeName(path).constData()),
              0);
    EXPECT_FALSE(stillAsRead(again.stamp));

    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(stillAsRead(again.stamp));
    EXPECT_FALSE(stillAsRead(FileStamp()));
}

#ifdef Q_OS_UNIX
// The other program writes with POSIX calls.
TEST(ReadStamped, aFileStillBeingWrittenIsReportedAsChanging)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"scenery_packs.ini"_s);
    writeFile(path, QByteArray(4096, 'a'));
    ageFile(path);
    // A writer that truncates the file, then writes it again slowly: whatever moment the read
    // lands on, it sees a file that moves.
    Rewriter writer(path, QByteArray(8 * 1024, 'b'), 0us, 1024, 5ms);
    std::this_thread::sleep_for(7ms);
    EXPECT_EQ(readStamped(path).status, StampedRead::Status::Changing);
    writer.join();

    // Written a moment ago and left alone: read after the settle wait.
    QElapsedTimer clock;
    clock.start();
    const StampedRead settled = readStamped(path, -1, 50ms);
    EXPECT_EQ(settled.status, StampedRead::Status::Read);
    EXPECT_EQ(settled.bytes, QByteArray(8 * 1024, 'b'));
    EXPECT_LT(clock.elapsed(), 1000);
}
#endif

#ifdef Q_OS_UNIX
// A named pipe.
TEST(ReadStamped, whatIsNotARegularFileIsUnreadableAtOnce)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"pipe.ini"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"folder.ini"_s));
    for (const QString& path :
         {fifo, dir.filePath(u"folder.ini"_s), dir.filePath(u"none"_s), QString()}) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(readStamped(path).status, StampedRead::Status::Unreadable) << path.toStdString();
        EXPECT_LT(clock.elapsed(), 1000);
    }
}
#endif

} // namespace
