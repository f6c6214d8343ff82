/*
 * Runs the whole chain on real files: the user's scenery_packs.ini is read, it and the model text
 * are checked, the entries are compared with the sub-folders, and the reordered text is built.
 * RunTest keeps one SceneryTexts and one Recorder per test; run sets TextModel, and
 * RunChecksAndReorder fills TextSrcSpack and TextDestSpack. If either text is refused it returns
 * false, the refused text gives way to its own error, and TextDestSpack holds the bare marker. The
 * closing tests cover telling a URL from a path and reading a model file.
 */
#include "core/files/textread.h"
#include "core/net/modelsources.h"
#include "core/reorder/run.h"
#include "core/text/localisation.h"
#include "support/fixtures.h"
#include "support/recorder.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::dis;
using kv::test::en;
using kv::test::spack;
using kv::test::writeFile;

namespace {

// What stands in front of a refused text: the marker, the expected header, a blank line and a row
// of 89 asterisks. The tests append the refused text itself.
const QString Wrapped =
    u"### Error ###  Content should begin with :\nI\n1000 version\nSCENERY\n\n"_s
    + QString(89, u'*') + u'\n';

class RunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A and B lie beside the ini file because the folder check looks in the folder that holds
        // it. Entries for exactly these two therefore raise no message.
        for (const QString& name : {u"A"_s, u"B"_s})
            ASSERT_TRUE(QDir(dir.path()).mkpath(u"Custom Scenery/"_s + name));
    }
    QString iniPath() const { return dir.filePath(u"Custom Scenery/scenery_packs.ini"_s); }
    void writeIni(const QByteArray& bytes) { writeFile(iniPath(), bytes); }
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
    // The order comes from the model, A before B, while B keeps the disabled state it has in the
    // user's file.
    EXPECT_EQ(texts.TextDestSpack, spack({en(u"A"_s), dis(u"B"_s)}) + u'\n');
    EXPECT_TRUE(io.events.isEmpty()); // folders A and B match the entries
}

TEST_F(RunTest, theFolderCheckSeesTheRealSubFolders)
{
    writeIni(spack({en(u"A"_s), en(u"C"_s)}).toUtf8());
    EXPECT_TRUE(run(spack({en(u"A"_s), en(u"C"_s)})));
    // One message holds both lists: B is a folder without an entry, C an entry without a folder.
    EXPECT_EQ(io.messages(),
              QStringList{Localisation::Txt_DossDsDossPasDsScen() + u"\n - B\n \n"_s
                          + Localisation::Txt_ScenDsScenIniPasDsDoss() + u"\n - C"_s});
}

TEST_F(RunTest, anEmptyModelFailsAndTheUsersFileIsStillRead)
{
    writeIni(spack({en(u"A"_s)}).toUtf8());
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
    // Two refused texts still give a single beep, not one each.
    EXPECT_EQ(io.beeps(), 1);
}

TEST_F(RunTest, aMissingUsersFileIsEmpty)
{
    // No ini file has been written, and a missing file reads as empty text, so it ends in the same
    // error as an empty one.
    EXPECT_FALSE(run(spack({en(u"A"_s)})));
    EXPECT_EQ(texts.TextSrcSpack, u"### Error ###  empty"_s);
    EXPECT_EQ(texts.TextDestSpack, u"### Error ###"_s);
    // The model passed and was normalised.
    EXPECT_EQ(texts.TextModel, spack({en(u"A"_s)}));
}

TEST_F(RunTest, anyLineEndingsAreNormalisedHeaderIncluded)
{
    writeIni("I\n1000 Version\nSCENERY\r\n\r\n" + en(u"B"_s).toUtf8() + "\r\n" + en(u"A"_s).toUtf8()
             + "\r");
    EXPECT_TRUE(run(u"I\n1000 version\nSCENERY\r"_s + en(u"A"_s) + u'\r' + en(u"B"_s)));
    EXPECT_EQ(texts.TextSrcSpack,
              u"I\n1000 Version\nSCENERY\n\n"_s + en(u"B"_s) + u'\n' + en(u"A"_s) + u'\n');
    EXPECT_EQ(texts.TextDestSpack, spack({en(u"A"_s), en(u"B"_s)}) + u'\n');

    // Both files saved by a Windows editor: the result has line feeds only.
    writeIni("I\r\n1000 Version\r\nSCENERY\r\n\r\n" + en(u"A"_s).toUtf8() + "\r\n"
             + en(u"B"_s).toUtf8() + "\r\n");
    EXPECT_TRUE(run(u"I\r\n1000 version\r\nSCENERY\r\n\r\n"_s + en(u"B"_s) + u"\r\n"_s + en(u"A"_s)
                    + u"\r\n"_s));
    // The header follows the model, whose small v wins over the Version in the user's file, and so
    // does the order, B before A.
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

TEST(ModelSource, aUrlStartsWithHttpOrHttpsInAnyCase)
{
    struct Case
    {
        QString text;
        bool url;
    };
    // The scheme has to start at the first character and be followed by both slashes, so a leading
    // space or a single slash is enough to fail.
    const Case cases[] = {
        // Only parsed: nothing here is fetched.
        {u"http://127.0.0.1/m.ini"_s, true}, {u"HTTPS://127.0.0.1/m.ini"_s, true},
        {u"Http://127.0.0.1"_s, true},       {u" http://127.0.0.1"_s, false},
        {u"ftp://127.0.0.1"_s, false},       {u"http:/127.0.0.1"_s, false},
        {u"file:///etc/passwd"_s, false},    {u""_s, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isHttpUrl(c.text), c.url) << c.text.toStdString();
}

TEST(ModelSource, aModelFileIsReadThroughItsPathText)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(u"model.ini"_s), "I\n1000 version\nSCENERY\n");
    EXPECT_EQ(readModelFile(dir.filePath(u"model.ini"_s)), u"I\n1000 version\nSCENERY\n"_s);
    EXPECT_EQ(readModelFile(u"model.ini"_s), u""_s); // a relative path text names nothing
    EXPECT_EQ(readModelFile(dir.filePath(u"none/model.ini"_s)), u""_s);
}

} // namespace
