#include "core/files/filestamp.h"
#include "core/files/textread.h"
#include "core/reorder/run.h"
#include "core/reorder/save.h"
#include "support/fixtures.h"
#include "support/recorder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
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
using kv::test::en;
using kv::test::readFile;
#ifdef Q_OS_UNIX
using kv::test::Rewriter;
#endif
using kv::test::spack;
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

// A "Custom Scenery" folder of `count` packs, its scenery_packs.ini in alphabetical order and a
// model that asks for the reverse.
struct Install
{
    explicit Install(int count)
    {
        QStringList lines;
        QStringList reversed;
        for (int i = 0; i < count; ++i) {
            const QString name = u"Pack %1 with a longer name"_s.arg(i, 4, 10, QChar(u'0'));
            EXPECT_TRUE(QDir(dir.path()).mkpath(u"Custom Scenery/"_s + name));
            lines << (i % 3 == 0 ? test::dis(name) : en(name));
            reversed.prepend(en(name));
            names << name;
        }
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
        QStringList entries = text.split(u'\n').mid(3);
        entries.removeAll(QString());
        if (entries.size() != names.size())
            return false;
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
    texts.TextModel = readModelFile(install.dir.filePath(u"model.ini"_s));
    if (!RunChecksAndReorder(texts, install.ini(), io)) {
        // An empty file is refused as well: a writer held up for longer than the settle time
        // between its truncation and its first write leaves just that.
        if (texts.TextSrcSpack == ChangingError || texts.TextSrcSpack == ErrorMarker + u"  empty"_s)
            return WriteResult::Status::Changed;
        failures << texts.TextSrcSpack.left(200);
        return WriteResult::Status::Failed;
    }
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
    EXPECT_NE(readFile(install.ini()), install.content);

    int torn = 0;
    QMap<WriteResult::Status, int> outcomes;
    for (int run = 0; run < 40; ++run) {
        writeFile(install.ini(), install.content);
        ageFile(install.ini());
        // The writer and the run each start after a random moment: the writer may begin before
        // the read, during the run or after the save.
        QRandomGenerator* random = QRandomGenerator::global();
        Rewriter writer(install.ini(), install.content,
                        std::chrono::microseconds(random->bounded(3000)));
        std::this_thread::sleep_for(std::chrono::microseconds(random->bounded(12000)));
        const WriteResult::Status status = runAndSave(install, failures);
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
