/*
 * Checks the functions that take a scenery list apart and decide whether a text is one: the folder
 * name in a line, line offsets, splitting and joining, the change between enabled and disabled,
 * and the check of a whole text. checkSceneryText works in place: an accepted text comes back with
 * plain line feeds, a refused one becomes an error text. Such a text is known only by its opening
 * marker, which isErrorText looks for.
 */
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

struct FolderNameCase
{
    // Becomes the last part of the test's name, so it has to be unique in the list and made of
    // letters and digits.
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

// A name counts only if a slash closes it, so "Custom Scenery/Alpha" gives an empty result. When a
// line holds both prefixes, the one that comes first decides, and both orders are tried. Letter
// case is ignored in the search, but the name is returned as the line has it.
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
    // The second argument is the length of a separator and the third the last line counted: 1 + 1
    // for "I" and 12 + 1 for "1000 version" make 15.
    EXPECT_EQ(LongTxtTab(header, 1, 1), 15); // where "SCENERY" begins
    // A last index of -1 counts no line, which is the offset of the very first one.
    EXPECT_EQ(LongTxtTab(header, 1, -1), 0);
    EXPECT_EQ(LongTxtTab(header, 2, 0), 3);
    // The last line gets a separator too: 15 + 7 + 1 = 23, one more than the joined text is long.
    EXPECT_EQ(LongTxtTab(header, 1, 2), 23);
}

TEST(SplitJoin, aTrailingLineFeedGivesALastEmptyLineThatCanBeDropped)
{
    // Four line feeds make five lines, the last three empty. Dropping removes them all, so joining
    // afterwards does not bring back the closing line feeds.
    QStringList lines = splitLines(u"a\nb\n\n\n"_s);
    EXPECT_EQ(lines, (QStringList{u"a"_s, u"b"_s, u""_s, u""_s, u""_s}));
    dropTrailingEmpty(lines);
    EXPECT_EQ(lines, (QStringList{u"a"_s, u"b"_s}));
    EXPECT_EQ(joinLines(lines), u"a\nb"_s);

    // Here all three lines are empty, so the dropping has to stop at an empty list.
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
    // An empty result means that the line has no prefix. It cannot be taken for a real
    // counterpart, which carries at least a prefix.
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
    // The refused text is kept below the expected header and a row of 89 asterisks, so the user
    // can see what was received.
    EXPECT_EQ(text, u"### Error ###  Content should begin with :\nI\n1000 version\nSCENERY\n\n"_s
                        + QString(89, u'*') + u"\n<html>404</html>"_s);
    EXPECT_TRUE(isErrorText(text));
}

// A list that merely contains the marker further down is not an error, and neither is a null text.
// A leading space is enough to hide the marker.
TEST(IsErrorText, theMarkerInAnyLetterCaseAtTheStartOnly)
{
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
    // The head takes 6 of the quoted characters, so QuotedTextChars - 6 of the x's follow it. The
    // line feed and the ellipsis come on top of the limit, and only when something was cut off.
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
    // These texts lack the header as well, but they already are errors. Wrapping them would quote
    // one error inside another.
    for (const QString& error : {NotUtf8Error, TooLargeError}) {
        QString text = error;
        EXPECT_FALSE(checkSceneryText(text));
        EXPECT_EQ(text, error);
    }
}

// CR LF has to become one line feed. If each of the two characters became its own, a blank line
// would follow "I" and the header would no longer match, as in the last case. The comparison
// ignores case but does not rewrite the header: "1000 Version" keeps its capital.
TEST(CheckSceneryText, theHeaderIsComparedIgnoringCaseAfterLineEndingsAreNormalised)
{
    struct Case
    {
        const char* name;
        QString text;
        // The empty value doubles as the mark for a refusal, so an accepted case must expect some
        // text.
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
            EXPECT_TRUE(text.endsWith(u'\n' + c.text)) << c.name;
        }
    }
}

TEST(FetchErrorText, joinsMarkerNumberAndMessage)
{
    // The number follows the marker directly and a space comes before the message. As the marker
    // still opens the text, isErrorText recognises it.
    EXPECT_EQ(fetchErrorText(1, u"Connection refused"_s), u"### Error ###1 Connection refused"_s);
}

} // namespace
