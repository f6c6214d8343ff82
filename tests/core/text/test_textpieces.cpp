/*
 * Checks text helpers that turn values into what the window shows: placeholder filling, one-line
 * cells, menu ampersands, visible control characters and file sizes. Each is called as a plain
 * function on literal input and its whole result compared. Nothing is shared between the tests, so
 * they can run in any order.
 */
#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

TEST(FillPlaceholders, withNoOneToTellAnUnfilledPlaceholderIsEmptyAndAnExtraValueDropped)
{
    // The placeholder is the pair ¿%, so B and C are literal text. With only "1" given, the second
    // pair vanishes and leaves A1BC.
    const QString two = u"A\u00BF%B\u00BF%C"_s;
    const struct
    {
        QStringList values;
        QString filled;
    } cases[] = {
        {{u"1"_s, u"2"_s}, u"A1B2C"_s},
        {{u"1"_s}, u"A1BC"_s},
        {{u"1"_s, u"2"_s, u"3"_s}, u"A1B2C"_s},
        {{}, u"ABC"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FillPlaceholders(two, c.values), c.filled) << c.values.join(u',').toStdString();
    EXPECT_EQ(FillPlaceholders(u"none"_s, {u"x"_s}), u"none"_s);
}

TEST(OneLine, everyLineOrTabBreakBecomesASpaceAndNothingElseChanges)
{
    const QString breaks = u"\t\n\r\v\f\u0085\u2028\u2029"_s;
    for (const QChar c : breaks) {
        const QString cell = u"a"_s + c + u"b"_s;
        EXPECT_EQ(oneLine(cell), u"a b"_s) << "U+" << std::hex << int(c.unicode());
    }
    // Other controls and spaces are the user's own.
    const QString kept = u"a\u0000b\u001Fc\u00A0d\u200Be e"_s;
    // The literal carries its length, so the embedded U+0000 is compared too instead of ending the
    // text.
    EXPECT_EQ(oneLine(kept), kept);
}

TEST(MenuLabEt, escapesAndUnescapesAmpersandsLeftToRight)
{
    EXPECT_EQ(MenuLabEt(u"A&B"_s, true), u"A&&B"_s);
    // Of three ampersands, the first two become one and the unpaired last stays, which leaves two.
    EXPECT_EQ(MenuLabEt(u"A&&&B"_s, false), u"A&&B"_s);
    EXPECT_EQ(MenuLabEt(u"A&&B"_s, false), u"A&B"_s);
    EXPECT_EQ(MenuLabEt(u"none"_s, true), u"none"_s);
}

} // namespace

namespace {

TEST(EscapedControls, showsEveryControlAndTheSeparatorsAndKeepsTheRest)
{
    // U+2027 sits just below the separators U+2028 and U+2029 and must stay as it is.
    const struct
    {
        QString text;
        bool keepLineFeeds;
        QString shown;
    } cases[] = {
        {u"Zürich/objects/a.obj"_s, false, u"Zürich/objects/a.obj"_s},
        {u"a\nb\rc\td"_s, false, u"a\\nb\\rc\\td"_s},
        {u"a\nb\rc"_s, true, u"a\nb\\rc"_s},
        {u"\x1b[31mred\x07"_s, false, u"\\x1B[31mred\\x07"_s},
        {u"del\x7f"_s, false, u"del\\x7F"_s},
        {u"next\u0085line\u009b"_s, false, u"next\\u0085line\\u009B"_s},
        {u"sep\u2028par\u2029"_s, true, u"sep\\u2028par\\u2029"_s},
        {u"nbsp\u00a0é\u2027"_s, false, u"nbsp\u00a0é\u2027"_s},
        {QString(), false, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kv::escapedControls(c.text, c.keepLineFeeds), c.shown) << c.text.toStdString();
}

} // namespace

TEST(SizeText, sizesAreWrittenInFrenchUnitsWithOneDecimal)
{
    // Units step by 1024: 300441 / 1024 = 293.399, written 293,4 ko.
    const struct
    {
        qint64 bytes;
        QString text;
    } cases[] = {
        {118, u"118 octets"_s},
        {300'441, u"293,4 ko"_s},
        {1'048'576, u"1,0 Mo"_s},
        {2'147'483'648, u"2,0 Go"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sizeText(c.bytes), c.text) << c.bytes;
}
