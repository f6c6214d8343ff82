/*
 * Tests a whole run, from the user's file on disk and a model text to the resulting texts and
 * messages. The file is read and its line ends normalised, both texts are checked for their
 * header, the entries are reordered, and the folder holding the file is compared with them. When a
 * check fails, the run returns false, the faulty text carries an error and the result holds only
 * the error text. A second group of tests feeds in wrongly encoded, binary and very large files.
 */
#include "core/files/textread.h"
#include "core/reorder/run.h"
#include "core/text/localisation.h"
#include "support/fixtures.h"
#include "support/recorder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::dis;
using kv::test::en;
using kv::test::readFile;
using kv::test::spack;
using kv::test::writeFile;

namespace {

// Stands ahead of an input whose header is wrong: the message, the expected header, a blank line,
// 89 asterisks and a line feed. The input itself follows.
const QString Wrapped =
    u"### Error ###  Content should begin with :\nI\n1000 version\nSCENERY\n\n"_s
    + QString(89, u'*') + u'\n';

class RunTest : public ::testing::Test
{
protected:
    // mkpath also makes Custom Scenery itself, the folder that holds the ini file and whose
    // sub-folders the run compares with the entries.
    void SetUp() override
    {
        for (const QString& name : {u"A"_s, u"B"_s})
            ASSERT_TRUE(QDir(dir.path()).mkpath(u"Custom Scenery/"_s + name));
    }
    QString iniPath() const { return dir.filePath(u"Custom Scenery/scenery_packs.ini"_s); }
    void writeIni(const QByteArray& bytes) { writeFile(iniPath(), bytes); }
    // Only the model is passed in; the run reads the user's text from iniPath. texts and io carry
    // over when a test calls this twice.
    bool run(const QString& model)
    {
        texts.TextModel = model;
        return RunChecksAndReorder(texts, iniPath(), io);
    }

    QTemporaryDir dir;
    SceneryTexts texts;
    test::Recorder io;
};

TEST_F(RunTest, readsChecksAndReordersAgainstTheFolderOfTheUsersFile)
{
    writeIni(spack({dis(u"B"_s), en(u"A"_s)}).toUtf8() + '\n');
    EXPECT_TRUE(run(spack({en(u"A"_s), en(u"B"_s)})));
    EXPECT_EQ(texts.TextDestSpack, spack({en(u"A"_s), dis(u"B"_s)}) + u'\n');
    EXPECT_TRUE(io.events.isEmpty()); // folders A and B match the entries
}

TEST_F(RunTest, theFolderCheckSeesTheRealSubFolders)
{
    writeIni(spack({en(u"A"_s), en(u"C"_s)}).toUtf8());
    EXPECT_TRUE(run(spack({en(u"A"_s), en(u"C"_s)})));
    EXPECT_EQ(io.messages(),
              QStringList{Localisation::Txt_DossDsDossPasDsScen() + u"\n - B\n \n"_s
                          + Localisation::Txt_ScenDsScenIniPasDsDoss() + u"\n - C"_s});
}

TEST_F(RunTest, anEmptyModelFailsAndTheUsersFileIsStillRead)
{
    writeIni(spack({en(u"A"_s)}).toUtf8());
    // The user's file is read although the model fails, so its text is still there to show. The
    // failure gives one beep and no dialog.
    EXPECT_FALSE(run(QString()));
    EXPECT_EQ(texts.TextModel, u"### Error ###  empty"_s);
    EXPECT_EQ(texts.TextSrcSpack, spack({en(u"A"_s)}));
    EXPECT_EQ(texts.TextDestSpack, u"### Error ###"_s);
    EXPECT_EQ(io.trace(), QStringList{u"beep"_s});
}

TEST_F(RunTest, bothTextsWithoutHeaderCarryTheirOwnErrors)
{
    writeIni("not a scenery file");
    EXPECT_FALSE(run(u"<html>404</html>"_s));
    EXPECT_EQ(texts.TextModel, Wrapped + u"<html>404</html>"_s);
    EXPECT_EQ(texts.TextSrcSpack, Wrapped + u"not a scenery file"_s);
    EXPECT_EQ(texts.TextDestSpack, u"### Error ###"_s);
    EXPECT_EQ(io.beeps(), 1);
}

TEST_F(RunTest, aMissingUsersFileIsEmpty)
{
    EXPECT_FALSE(run(spack({en(u"A"_s)})));
    EXPECT_EQ(texts.TextSrcSpack, u"### Error ###  empty"_s);
    EXPECT_EQ(texts.TextDestSpack, u"### Error ###"_s);
    // The model passed and was normalised.
    EXPECT_EQ(texts.TextModel, spack({en(u"A"_s)}));
}

TEST_F(RunTest, anyLineEndingsAreNormalisedHeaderIncluded)
{
    // A pair \r\n is one line end and so is a lone \r, which makes the two pairs after SCENERY one
    // blank line. That blank is the user's own, so the result lacks it.
    writeIni("I\n1000 Version\nSCENERY\r\n\r\n" + en(u"B"_s).toUtf8() + "\r\n" + en(u"A"_s).toUtf8()
             + "\r");
    EXPECT_TRUE(run(u"I\n1000 version\nSCENERY\r"_s + en(u"A"_s) + u'\r' + en(u"B"_s)));
    EXPECT_EQ(texts.TextSrcSpack,
              u"I\n1000 Version\nSCENERY\n\n"_s + en(u"B"_s) + u'\n' + en(u"A"_s) + u'\n');
    EXPECT_EQ(texts.TextDestSpack, spack({en(u"A"_s), en(u"B"_s)}) + u'\n');

    // Both files saved by a Windows editor: the result has line feeds only.
    writeIni("I\r\n1000 Version\r\nSCENERY\r\n\r\n" + en(u"A"_s).toUtf8() + "\r\n"
             + en(u"B"_s).toUtf8() + "\r\n");
    // This time the model has the blank line after the header too, so the result keeps it.
    EXPECT_TRUE(run(u"I\r\n1000 version\r\nSCENERY\r\n\r\n"_s + en(u"B"_s) + u"\r\n"_s + en(u"A"_s)
                    + u"\r\n"_s));
    EXPECT_EQ(texts.TextDestSpack,
              u"I\n1000 version\nSCENERY\n\n"_s + en(u"B"_s) + u'\n' + en(u"A"_s) + u'\n');
    EXPECT_FALSE(texts.TextDestSpack.contains(u'\r'));
}

TEST_F(RunTest, aByteOrderMarkDoesNotFailTheHeaderCheck)
{
    writeIni("\xEF\xBB\xBF" + spack({en(u"A"_s), en(u"B"_s)}).toUtf8());
    EXPECT_TRUE(run(spack({en(u"A"_s), en(u"B"_s)})));
    EXPECT_EQ(texts.TextSrcSpack, spack({en(u"A"_s), en(u"B"_s)}));
}

// Files that are not what they should be: the run neither crashes nor hangs, and never turns
// them into something a save would write back.
TEST(BadFiles, aRunOnAFileThatIsNotUtf8SaysSoAndLeavesItAlone)
{
    const QByteArray header = "I\n1000 Version\nSCENERY\n";
    struct Case
    {
        const char* encoding;
        QByteArray bytes;
    };
    // 0xE9 opens a three-byte sequence in UTF-8, which the slash after it cannot continue, and
    // 0xFF never occurs in UTF-8. The 30 bytes are the 15 UTF-16 units of the literal, two bytes
    // each.
    const Case cases[] = {
        {"Latin-1", header + "SCENERY_PACK Custom Scenery/Caf\xE9/\n"},
        {"UTF-16 LE with its mark",
         "\xFF\xFE"
             + QByteArray::fromRawData(reinterpret_cast<const char*>(u"I\n1000 Version\n"), 30)},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        writeFile(dir.filePath(u"scenery_packs.ini"_s), c.bytes);
        writeFile(dir.filePath(u"model.ini"_s), c.bytes);
        SceneryTexts texts;
        texts.TextModel = spack({en(u"Café"_s)});
        test::Recorder io;
        EXPECT_FALSE(RunChecksAndReorder(texts, dir.filePath(u"scenery_packs.ini"_s), io));
        EXPECT_EQ(texts.TextSrcSpack, u"### Error ###  not UTF-8 text"_s) << c.encoding;
        EXPECT_EQ(texts.TextDestSpack, u"### Error ###"_s);
        EXPECT_EQ(readFile(dir.filePath(u"scenery_packs.ini"_s)), c.bytes);
        // The same for a model file.
        EXPECT_EQ(readModelFile(dir.filePath(u"model.ini"_s)), NotUtf8Error) << c.encoding;
    }
    // Missing and empty files keep their own error.
    QTemporaryDir dir;
    writeFile(dir.filePath(u"empty.ini"_s), "");
    for (const QString& name : {u"empty.ini"_s, u"missing.ini"_s}) {
        SceneryTexts texts;
        texts.TextModel = spack({en(u"A"_s)});
        test::Recorder io;
        EXPECT_FALSE(RunChecksAndReorder(texts, dir.filePath(name), io));
        EXPECT_EQ(texts.TextSrcSpack, u"### Error ###  empty"_s) << name.toStdString();
    }
}

TEST(BadFiles, binaryGarbageEndsInAnErrorText)
{
    // The standard fixes the numbers that mt19937 gives for a seed, and taking the low byte
    // directly, without a distribution, keeps the garbage the same with each library.
    std::mt19937 random(42);
    QByteArray garbage(64 * 1024, '\0');
    for (char& c : garbage)
        c = char(random() & 0xFF);
    QTemporaryDir dir;
    writeFile(dir.filePath(u"Custom Scenery/scenery_packs.ini"_s), garbage);
    writeFile(dir.filePath(u"model.ini"_s), garbage);
    SceneryTexts texts;
    texts.TextModel = readModelFile(dir.filePath(u"model.ini"_s));
    test::Recorder io;
    EXPECT_FALSE(
        RunChecksAndReorder(texts, dir.filePath(u"Custom Scenery/scenery_packs.ini"_s), io));
    EXPECT_TRUE(texts.TextModel.startsWith(u"### Error ###"_s));
    EXPECT_TRUE(texts.TextSrcSpack.startsWith(u"### Error ###"_s));

    // Valid UTF-8 that is no scenery-pack text: shown under the expected header.
    writeFile(dir.filePath(u"model.ini"_s), QByteArray(1000, '\x07'));
    texts.TextModel = readModelFile(dir.filePath(u"model.ini"_s));
    EXPECT_FALSE(
        RunChecksAndReorder(texts, dir.filePath(u"Custom Scenery/scenery_packs.ini"_s), io));
    EXPECT_TRUE(texts.TextModel.startsWith(u"### Error ###  Content should begin with :"_s));
}

TEST(BadFiles, hugeFilesAndHugeLinesAreReorderedQuickly)
{
    QTemporaryDir dir;
    // About 50 MB: a million entries, the model in the opposite order.
    QStringList entries;
    entries.reserve(1'000'000);
    for (int i = 0; i < 1'000'000; ++i)
        entries << u"SCENERY_PACK Custom Scenery/Tile %1 ortho photo scenery/"_s.arg(i);
    // Built before the reversal, so the file runs from tile 0 up and the model from tile 999999
    // down. A line averages about 61 bytes, which puts the file above the size checked below.
    QString user = spack(entries) + u'\n';
    std::reverse(entries.begin(), entries.end());
    // And a line of a megabyte.
    const QString longName = QString(1024 * 1024, u'x');
    // The long line is near the top of the model but last in the user's file, so it has to move as
    // well.
    entries.insert(10, en(longName));
    user += en(longName) + u'\n';
    writeFile(dir.filePath(u"Custom Scenery/scenery_packs.ini"_s), user.toUtf8());
    EXPECT_GT(QFileInfo(dir.filePath(u"Custom Scenery/scenery_packs.ini"_s)).size(), 50'000'000);

    SceneryTexts texts;
    texts.TextModel = spack(entries);
    test::Recorder io;
    QElapsedTimer clock;
    // Times the run alone, once the input is built and written. Comparing each line with all the
    // others would take about 10^12 steps, far beyond the limit.
    clock.start();
    EXPECT_TRUE(
        RunChecksAndReorder(texts, dir.filePath(u"Custom Scenery/scenery_packs.ini"_s), io));
    EXPECT_LT(clock.elapsed(), 30'000);
    EXPECT_TRUE(texts.TextDestSpack.startsWith(spack({entries.at(0), entries.at(1)})));
    // The model text has no final line feed and the result has one, hence the 1; a lost or doubled
    // line would change the size.
    EXPECT_EQ(texts.TextDestSpack.size(), texts.TextModel.size() + 1);
    EXPECT_TRUE(texts.CoulDestSpack.isEmpty());
    // The folder holds none of these sub-folders: reported, not stuck on.
    ASSERT_EQ(io.dialogs().size(), 1);
    EXPECT_TRUE(io.messages().constFirst().startsWith(Localisation::Txt_ScenDsScenIniPasDsDoss()));
}

} // namespace
