// Reading a text file whole, bounded and as UTF-8: what cannot be read, or is not UTF-8, never
// becomes a text that a save would write back.
#include "core/files/textread.h"
#include "core/text/scenerytext.h"
#include "support/fixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::writeFile;

namespace {

QString readBytes(const QByteArray& bytes)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(u"f.ini"_s), bytes);
    return LireFichier(GetFitemAbsPath(dir.filePath(u"f.ini"_s), false));
}

TEST(BadFiles, textThatIsNotUtf8IsUnreadableRatherThanReplaced)
{
    const QByteArray header = "I\n1000 Version\nSCENERY\n";
    const QByteArray invalid[] = {
        header + "SCENERY_PACK Custom Scenery/Caf\xE9/\n", // Latin-1
        header + "\xC0\xAF",                               // overlong
        header + "\x80 stray continuation",
        header + "cut short \xE2\x82",     // truncated at the end
        header + "\xED\xA0\x80 surrogate", // an encoded surrogate
    };
    for (const QByteArray& bytes : invalid)
        EXPECT_EQ(readBytes(bytes), QString()) << bytes.toHex().toStdString();
    // Valid UTF-8, control characters and NUL included, comes through unchanged.
    EXPECT_EQ(readBytes(header + "a\0b\x01\xE2\x82\xAC"_ba),
              QString::fromUtf8(header) + u"a\0b\x01\u20AC"_s);
}

class LireFichierTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    MaybeItem item(const QString& name) const { return GetFitemAbsPath(dir.filePath(name), false); }
};

TEST_F(LireFichierTest, readsUtf8AsStoredAndDropsOnlyALeadingByteOrderMark)
{
    writeFile(dir.filePath(u"plain.ini"_s), "I\r\nÉté\n");
    EXPECT_EQ(LireFichier(item(u"plain.ini"_s)), u"I\r\nÉté\n"_s);

    writeFile(dir.filePath(u"bom.ini"_s), "\xEF\xBB\xBFI\n1000 version\nSCENERY\n\xEF\xBB\xBFx");
    EXPECT_EQ(LireFichier(item(u"bom.ini"_s)), u"I\n1000 version\nSCENERY\n\uFEFFx"_s);
}

TEST_F(LireFichierTest, givesEmptyTextForWhatCannotBeRead)
{
    writeFile(dir.filePath(u"empty.ini"_s), "");
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"folder.ini"_s));
    ASSERT_TRUE(QFile::link(dir.filePath(u"gone.ini"_s), dir.filePath(u"broken.ini"_s)));

    EXPECT_EQ(LireFichier(item(u"missing.ini"_s)), u""_s);
    EXPECT_EQ(LireFichier(item(u"empty.ini"_s)), u""_s);
    EXPECT_EQ(LireFichier(item(u"folder.ini"_s)), u""_s);
    EXPECT_EQ(LireFichier(item(u"broken.ini"_s)), u""_s);
    EXPECT_EQ(LireFichier(std::nullopt), u""_s);
}

TEST_F(LireFichierTest, aFileOverTheLimitIsRefusedWithoutBeingRead)
{
    struct Case
    {
        qint64 size;
        qint64 limit;
        bool refused;
    };
    const Case cases[] = {
        {10, 10, false}, {11, 10, true}, {0, 0, false}, {1, 0, true}, {1'000, -1, false}};
    for (const Case& c : cases) {
        const QString path = dir.filePath(u"f%1-%2.ini"_s.arg(c.size).arg(c.limit));
        writeFile(path, QByteArray(c.size, 'a'));
        const TextRead read = readTextFile(GetFitemAbsPath(path, false), c.limit);
        EXPECT_EQ(read.tooLarge, c.refused) << c.size << " " << c.limit;
        EXPECT_EQ(read.text.size(), c.refused ? 0 : c.size) << c.size << " " << c.limit;
    }

    // A scenery-pack file one byte over the limit; sparse, so it costs no disk. Refused by its
    // size: reading and decoding it would take seconds and far more memory.
    QFile huge(dir.filePath(u"huge.ini"_s));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.write("I\n1000 version\nSCENERY\n") > 0);
    ASSERT_TRUE(huge.resize(MaxSceneryTextBytes + 1));
    huge.close();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(LireFichierSpack(item(u"huge.ini"_s)), TooLargeError);
    EXPECT_LT(clock.elapsed(), 100);
}

#ifdef Q_OS_UNIX
// Symbolic links.
TEST_F(LireFichierTest, followsALinkToAFile)
{
    writeFile(dir.filePath(u"real.ini"_s), "content");
    ASSERT_TRUE(QFile::link(dir.filePath(u"real.ini"_s), dir.filePath(u"link.ini"_s)));
    EXPECT_EQ(LireFichier(item(u"link.ini"_s)), u"content"_s);
}
#endif

TEST(ReadModelFile, readsTheFileThatAnAbsolutePathTextNames)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(u"model.ini"_s), "I\n1000 version\nSCENERY\n");
    EXPECT_EQ(readModelFile(dir.filePath(u"model.ini"_s)), u"I\n1000 version\nSCENERY\n"_s);
    EXPECT_EQ(readModelFile(u"model.ini"_s), u""_s); // a relative path text names nothing
    EXPECT_EQ(readModelFile(dir.filePath(u"none/model.ini"_s)), u""_s);
}

} // namespace
