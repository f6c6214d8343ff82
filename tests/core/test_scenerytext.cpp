/*
 * Checks the helpers that turn a scenery file into usable text. A file passes through two stages:
 * the reading functions decode UTF-8, drop a leading byte order mark and leave line endings alone,
 * then checkSceneryText normalises the line endings and tests the header. Some failures travel as
 * text in place of the content, starting with a marker that isErrorText recognises, while a file
 * that cannot be opened simply reads as empty. The other functions work on single lines and lists
 * of lines.
 */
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

// name becomes part of the test's name in GoogleTest, so it has to be unique and made of letters,
// digits and underscores only.
struct FolderNameCase
{
    const char* name;
    QString line;
    QString expected;
};

class RetScenLigneTest : public ::testing::TestWithParam<FolderNameCase>
{
};

TEST_P(RetScenLigneTest, takesTheFirstPathElementAfterCustomScenery)
{
    EXPECT_EQ(RetScenLigne(GetParam().line), GetParam().expected);
}

// The prefix may stand anywhere in the line, and if both kinds occur the earlier one decides:
// disabledPrefixFirst gives One, enabledPrefixFirst gives Two. The name has to be closed by a
// slash, so Alpha without one gives empty text.
INSTANTIATE_TEST_SUITE_P(
    Lines, RetScenLigneTest,
    ::testing::Values(
        FolderNameCase{"enabled", u"SCENERY_PACK Custom Scenery/Alpha Beta/"_s, u"Alpha Beta"_s},
        FolderNameCase{"disabled", u"SCENERY_PACK_DISABLED Custom Scenery/Alpha Beta/"_s,
                       u"Alpha Beta"_s},
        FolderNameCase{"lowerCase", u"scenery_pack custom scenery/alpha beta/"_s, u"alpha beta"_s},
        FolderNameCase{"deeperPath", u"SCENERY_PACK Custom Scenery/Ortho/z12/tiles/"_s, u"Ortho"_s},
        FolderNameCase{"noClosingSlash", u"SCENERY_PACK Custom Scenery/Alpha"_s, u""_s},
        FolderNameCase{"prefixAfterOtherText", u"# SCENERY_PACK Custom Scenery/Gamma/"_s,
                       u"Gamma"_s},
        FolderNameCase{
            "disabledPrefixFirst",
            u"SCENERY_PACK_DISABLED Custom Scenery/One/ SCENERY_PACK Custom Scenery/Two/"_s,
            u"One"_s},
        FolderNameCase{
            "enabledPrefixFirst",
            u"SCENERY_PACK Custom Scenery/Two/ SCENERY_PACK_DISABLED Custom Scenery/One/"_s,
            u"Two"_s},
        FolderNameCase{"otherPath", u"SCENERY_PACK D:/Scenery/Alpha/"_s, u""_s},
        FolderNameCase{"globalAirports", u"SCENERY_PACK *GLOBAL_AIRPORTS*"_s, u""_s},
        FolderNameCase{"empty", u""_s, u""_s},
        FolderNameCase{"headerLine", u"1000 Version"_s, u""_s},
        FolderNameCase{"emptyName", u"SCENERY_PACK Custom Scenery//"_s, u""_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LongTxtTab, sumsLineLengthsPlusSeparators)
{
    const QStringList header = {u"I"_s, u"1000 version"_s, u"SCENERY"_s};
    EXPECT_EQ(LongTxtTab(header, 1, 1), 15); // where "SCENERY" begins
    EXPECT_EQ(LongTxtTab(header, 1, -1), 0);
    EXPECT_EQ(LongTxtTab(header, 2, 0), 3);
    EXPECT_EQ(LongTxtTab(header, 1, 2), 23);
}

TEST(SplitJoin, aTrailingLineFeedGivesALastEmptyLineThatCanBeDropped)
{
    // Four line feeds make five lines, the last three of them empty. All three are dropped in one
    // call, and a text made of line feeds alone ends up with no lines.
    QStringList lines = splitLines(u"a\nb\n\n\n"_s);
    EXPECT_EQ(lines, (QStringList{u"a"_s, u"b"_s, u""_s, u""_s, u""_s}));
    dropTrailingEmpty(lines);
    EXPECT_EQ(lines, (QStringList{u"a"_s, u"b"_s}));
    EXPECT_EQ(joinLines(lines), u"a\nb"_s);

    QStringList blanks = splitLines(u"\n\n"_s);
    dropTrailingEmpty(blanks);
    EXPECT_TRUE(blanks.isEmpty());
}

TEST(Counterpart, swapsThePrefixAndKeepsTheRest)
{
    EXPECT_EQ(counterpart(u"SCENERY_PACK Custom Scenery/A/"),
              u"SCENERY_PACK_DISABLED Custom Scenery/A/"_s);
    EXPECT_EQ(counterpart(u"SCENERY_PACK_DISABLED Custom Scenery/A/"),
              u"SCENERY_PACK Custom Scenery/A/"_s);
    // The prefix test ignores case; the counterpart carries the program's own prefix.
    EXPECT_EQ(counterpart(u"scenery_pack_disabled x"), u"SCENERY_PACK x"_s);
    EXPECT_EQ(counterpart(u"scenery_pack x"), u"SCENERY_PACK_DISABLED x"_s);
    // The space belongs to the prefix, so SCENERY_PACKX has none. A line without a prefix gives
    // empty text, not the line itself.
    EXPECT_EQ(counterpart(u"SCENERY_PACKX"), u""_s);
    EXPECT_EQ(counterpart(u""), u""_s);
}

TEST(CheckSceneryText, emptyTextBecomesTheEmptyError)
{
    QString text;
    EXPECT_FALSE(checkSceneryText(text));
    EXPECT_EQ(text, u"### Error ###  empty"_s);
}

TEST(CheckSceneryText, textWithoutHeaderIsWrappedUnderTheExpectedHeader)
{
    QString text = u"<html>404</html>"_s;
    EXPECT_FALSE(checkSceneryText(text));
    EXPECT_EQ(text, u"### Error ###  Content should begin with :\nI\n1000 version\nSCENERY\n\n"_s
                        + QString(89, u'*') + u"\n<html>404</html>"_s);
    EXPECT_TRUE(isErrorText(text));
}

TEST(IsErrorText, theMarkerInAnyLetterCaseAtTheStartOnly)
{
    // Only the start of the text counts. A marker after a space or on a later line is not an
    // error, so a scenery text may contain one.
    const struct
    {
        QString text;
        bool error;
    } cases[] = {
        {u"### Error ###"_s, true},
        {u"### Error ###  not UTF-8 text"_s, true},
        {u"### ERROR ###  typed by hand"_s, true},
        {u"### error ###"_s, true},
        {u"### Error ##"_s, false},
        {u" ### Error ###"_s, false},
        {u"I\n1000 version\nSCENERY\n### Error ###"_s, false},
        {QString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isErrorText(c.text), c.error) << c.text.toStdString();
}

TEST(CheckSceneryText, aLongRefusedTextIsQuotedOnlyByItsBeginning)
{
    const QString head = u"<html>"_s;
    const QString errorStart =
        u"### Error ###  Content should begin with :\nI\n1000 version\nSCENERY\n\n"_s
        + QString(89, u'*') + u'\n';
    struct Case
    {
        const char* name;
        QString text;
        QString quote;
    };
    const QString letterOutsideTheBmp = u"\U0001F6E9"_s; // two UTF-16 units
    // The limit counts UTF-16 units. head takes 6 of them, so the second case quotes
    // QuotedTextChars - 6 times x before the ellipsis. A text of exactly the limit is quoted whole
    // and gets no ellipsis.
    const Case cases[] = {
        {"exactly the limit", QString(QuotedTextChars, u'x'), QString(QuotedTextChars, u'x')},
        {"a million characters", head + QString(1'000'000, u'x'),
         head + QString(QuotedTextChars - head.size(), u'x') + u"\n…"_s},
        // The cut would fall between the two halves of a letter: the letter is left out whole.
        {"a pair across the limit",
         QString(QuotedTextChars - 1, u'x') + letterOutsideTheBmp + u"tail"_s,
         QString(QuotedTextChars - 1, u'x') + u"\n…"_s},
    };
    for (const Case& c : cases) {
        QString text = c.text;
        EXPECT_FALSE(checkSceneryText(text)) << c.name;
        EXPECT_EQ(text, errorStart + c.quote) << c.name;
    }
}

TEST(CheckSceneryText, theReadingErrorsStandAsTheyAre)
{
    // These errors come from reading the file and already say what went wrong. They are refused
    // without being wrapped, because the message about the header would hide the real cause.
    for (const QString& error : {NotUtf8Error, TooLargeError}) {
        QString text = error;
        EXPECT_FALSE(checkSceneryText(text));
        EXPECT_EQ(text, error);
    }
}

TEST(CheckSceneryText, theHeaderIsComparedIgnoringCaseAfterLineEndingsAreNormalised)
{
    struct Case
    {
        const char* name;
        QString text;
        QString checked; // empty: refused
    };
    const Case cases[] = {
        {"line feeds, capital V",
         u"I\n1000 Version\nSCENERY\r\nSCENERY_PACK a\rSCENERY_PACK b\r\n"_s,
         u"I\n1000 Version\nSCENERY\nSCENERY_PACK a\nSCENERY_PACK b\n"_s},
        // Saved by a Windows editor.
        {"CR LF throughout", u"I\r\n1000 version\r\nSCENERY\r\n\r\nSCENERY_PACK a/\r\n"_s,
         u"I\n1000 version\nSCENERY\n\nSCENERY_PACK a/\n"_s},
        {"CR only", u"I\r1000 version\rSCENERY"_s, u"I\n1000 version\nSCENERY"_s},
        {"a blank line inside the header", u"I\r\n\r\n1000 version\r\nSCENERY\r\n"_s, QString()},
    };
    for (const Case& c : cases) {
        QString text = c.text;
        EXPECT_EQ(checkSceneryText(text), !c.checked.isEmpty()) << c.name;
        if (!c.checked.isEmpty()) {
            EXPECT_EQ(text, c.checked) << c.name;
        } else {
            // The error quotes the text as it was read.
            EXPECT_TRUE(text.startsWith(u"### Error ###  Content should begin with :")) << c.name;
            // Normalising must not reach the quote: the CR LF pairs of the refused text are still
            // in it. The comparison works because the text is short enough to be quoted whole.
            EXPECT_TRUE(text.endsWith(u'\n' + c.text)) << c.name;
        }
    }
}

TEST(FetchErrorText, joinsMarkerNumberAndMessage)
{
    // The number follows the marker without a space. The text still begins with the whole marker,
    // which is what isErrorText looks for.
    EXPECT_EQ(fetchErrorText(1, u"Connection refused"_s), u"### Error ###1 Connection refused"_s);
}

class LireFichierTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    MaybeItem item(const QString& name) const { return GetFitemAbsPath(dir.filePath(name), false); }
};

TEST_F(LireFichierTest, readsUtf8AsStoredAndDropsOnlyALeadingByteOrderMark)
{
    // The CR LF survives reading; normalising it is left to checkSceneryText.
    writeFile(dir.filePath(u"plain.ini"_s), "I\r\nÉté\n");
    EXPECT_EQ(LireFichier(item(u"plain.ini"_s)), u"I\r\nÉté\n"_s);

    writeFile(dir.filePath(u"bom.ini"_s), "\xEF\xBB\xBFI\n1000 version\nSCENERY\n\xEF\xBB\xBFx");
    EXPECT_EQ(LireFichier(item(u"bom.ini"_s)), u"I\n1000 version\nSCENERY\n\uFEFFx"_s);
}

TEST_F(LireFichierTest, givesEmptyTextForWhatCannotBeRead)
{
    writeFile(dir.filePath(u"empty.ini"_s), "");
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"folder.ini"_s));
    // The link is created although its target gone.ini does not exist, which gives a name that is
    // present in the folder but cannot be opened.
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
    // A size equal to the limit is accepted, 10 of 10, and one byte more is refused. Limit 0
    // admits only an empty file, and -1 sets no limit.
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
    // With a valid header at the start, size is the only ground for refusal. The short time
    // allowed below is what shows that the content was not read first.
    ASSERT_TRUE(huge.write("I\n1000 version\nSCENERY\n") > 0);
    ASSERT_TRUE(huge.resize(MaxSceneryTextBytes + 1));
    huge.close();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(LireFichierSpack(item(u"huge.ini"_s)), TooLargeError);
    EXPECT_LT(clock.elapsed(), 100);
}

TEST_F(LireFichierTest, followsALinkToAFile)
{
    writeFile(dir.filePath(u"real.ini"_s), "content");
    ASSERT_TRUE(QFile::link(dir.filePath(u"real.ini"_s), dir.filePath(u"link.ini"_s)));
    EXPECT_EQ(LireFichier(item(u"link.ini"_s)), u"content"_s);
}

} // namespace
