/*
 * Tests the text operations behind the list editor: switching entries on and off within a
 * selection, switching on named entries, and stepping through search matches. The operations take
 * a text with positions in it and give back a new text or position, so the tests need no window or
 * file. A toggle also reports its edits, which shiftOffsets uses to move stored line offsets along
 * with the changed text.
 */
#include "core/reorder/textedit.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::dis;
using kv::test::en;

namespace {

using OffsetListForTest = QList<qint64>;

TEST(ToggleOperation, isChosenFromShiftAndControl)
{
    // Shift alone switches on and Control alone switches off. Both together cancel out and give
    // the same operation as neither.
    EXPECT_EQ(toggleOperation(false, false), ToggleOp::Swap);
    EXPECT_EQ(toggleOperation(true, false), ToggleOp::SwitchOn);
    EXPECT_EQ(toggleOperation(false, true), ToggleOp::SwitchOff);
    EXPECT_EQ(toggleOperation(true, true), ToggleOp::Swap);
}

// Header, then entries A (on), B (off), C (on), D (off).
const QString Text = u"I\n1000 version\nSCENERY\n"_s + en(u"A"_s) + u'\n' + dis(u"B"_s) + u'\n'
                     + en(u"C"_s) + u'\n' + dis(u"D"_s) + u'\n';

// Gives the offset at which the entry starts in Text, or -1 if it is not there. The entries differ
// in their letter, so the first hit is the right one.
qsizetype at(const QString& line)
{
    return Text.indexOf(line);
}

struct ToggleCase
{
    const char* name;
    // Start and length count UTF-16 units in Text, as QString does, and describe the selection
    // before the change.
    qsizetype start;
    qsizetype length;
    ToggleOp op;
    QStringList entries; // A to D afterwards
};

class ToggleEntriesTest : public ::testing::TestWithParam<ToggleCase>
{
};

// Checks the text and the new selection together, since an editor has to put the selection back
// after the text is replaced.
TEST_P(ToggleEntriesTest, changesOnlyLinesBeginningInTheSelection)
{
    const ToggleCase& c = GetParam();
    const std::optional<ToggleResult> result = toggleEntries(Text, c.start, c.length, c.op);
    // A selection that reaches no entry still gives a result with unchanged text; only an empty
    // selection gives none.
    ASSERT_TRUE(result);
    const QStringList lines = result->text.split(u'\n');
    // Skips the three header lines and takes the four entries, leaving out the empty string after
    // the last newline.
    EXPECT_EQ(lines.mid(3, 4), c.entries);
    // The same lines stay selected, whatever the prefixes' lengths became.
    EXPECT_EQ(result->selectionStart, c.start);
    const QString selectedBefore = Text.mid(c.start, c.length);
    const QString selectedAfter = result->text.mid(result->selectionStart, result->selectionLength);
    EXPECT_EQ(selectedBefore.count(u'\n'), selectedAfter.count(u'\n'));
    // The rest after the selection must be the same as before, which holds only if the length
    // followed the edits. In swapThreeLines B loses nine characters, C gains nine and D loses
    // nine, so the selection becomes nine shorter.
    EXPECT_TRUE(result->text.mid(result->selectionStart + result->selectionLength)
                == Text.mid(c.start + c.length));
}

// These constants are computed from Text when the program starts, in the order of their
// declaration, so they must stay below it.
const qsizetype B = at(dis(u"B"_s));
const qsizetype C = at(en(u"C"_s));
const qsizetype D = at(dis(u"D"_s));
// Reaches from the start of B to the end of D, without the newline after D.
const qsizetype ThreeLines = D + dis(u"D"_s).size() - B;

// An entry changes if its start and its whole prefix lie in the selection. Starting at B + 5
// leaves B alone but still changes C and D. The length 13 just covers "SCENERY_PACK " with its
// space, which is enough for C, while 3 is not. SwitchOn and SwitchOff leave entries alone that
// already have the wanted state.
INSTANTIATE_TEST_SUITE_P(
    Selections, ToggleEntriesTest,
    ::testing::Values(ToggleCase{"swapThreeLines",
                                 B,
                                 ThreeLines,
                                 ToggleOp::Swap,
                                 {en(u"A"_s), en(u"B"_s), dis(u"C"_s), en(u"D"_s)}},
                      ToggleCase{"switchOnThreeLines",
                                 B,
                                 ThreeLines,
                                 ToggleOp::SwitchOn,
                                 {en(u"A"_s), en(u"B"_s), en(u"C"_s), en(u"D"_s)}},
                      ToggleCase{"switchOffThreeLines",
                                 B,
                                 ThreeLines,
                                 ToggleOp::SwitchOff,
                                 {en(u"A"_s), dis(u"B"_s), dis(u"C"_s), dis(u"D"_s)}},
                      ToggleCase{"startingMidLineLeavesThatLine",
                                 B + 5,
                                 ThreeLines - 5,
                                 ToggleOp::Swap,
                                 {en(u"A"_s), dis(u"B"_s), dis(u"C"_s), en(u"D"_s)}},
                      ToggleCase{"oneWholeLine",
                                 C,
                                 en(u"C"_s).size(),
                                 ToggleOp::Swap,
                                 {en(u"A"_s), dis(u"B"_s), dis(u"C"_s), dis(u"D"_s)}},
                      ToggleCase{"endingAfterThePrefixStillChangesThatLine",
                                 C,
                                 13,
                                 ToggleOp::Swap,
                                 {en(u"A"_s), dis(u"B"_s), dis(u"C"_s), dis(u"D"_s)}},
                      ToggleCase{"aSelectionShorterThanThePrefixChangesNothing",
                                 C,
                                 3,
                                 ToggleOp::Swap,
                                 {en(u"A"_s), dis(u"B"_s), en(u"C"_s), dis(u"D"_s)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ToggleEntries, lowerCasePrefixesComeOutInUpperCase)
{
    const QString text =
        u"I\n1000 version\nSCENERY\nscenery_pack_disabled Custom Scenery/x/\nscenery_pack y"_s;
    // The header takes 2 + 13 + 8 = 23 characters, so the selection starts exactly at the first
    // entry. It runs to the end of the text, where the last entry is changed although no newline
    // follows it.
    const auto result = toggleEntries(text, 23, text.size() - 23, ToggleOp::Swap);
    ASSERT_TRUE(result);
    EXPECT_EQ(
        result->text,
        u"I\n1000 version\nSCENERY\nSCENERY_PACK Custom Scenery/x/\nSCENERY_PACK_DISABLED y"_s);
}

TEST(ToggleEntries, theFirstLineAndSelectionsFromZeroOrOneAreNotExtended)
{
    const QString text = en(u"A"_s) + u'\n' + en(u"B"_s);
    // The entry on the very first line has no newline before it and stays as it is, even when the
    // selection starts at 0. The second entry is swapped in both rounds.
    for (const qsizetype start : {qsizetype(0), qsizetype(1)}) {
        const auto result = toggleEntries(text, start, text.size() - start, ToggleOp::Swap);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->text, en(u"A"_s) + u'\n' + dis(u"B"_s)) << start;
    }
    // A one-character first line followed by an entry: position 2 is extended.
    const QString shortFirst = u"I\n"_s + en(u"A"_s);
    // Position 2 is directly behind the first newline, so the entry there is recognised although
    // that newline is outside the selection.
    EXPECT_EQ(toggleEntries(shortFirst, 2, 13, ToggleOp::Swap)->text, u"I\n"_s + dis(u"A"_s));
}

TEST(ToggleEntries, switchingOnShortensTheSelectionByNine)
{
    const auto result = toggleEntries(Text, B, dis(u"B"_s).size(), ToggleOp::SwitchOn);
    ASSERT_TRUE(result);
    // Nine is the length of "_DISABLED", the part that the prefix loses.
    EXPECT_EQ(result->selectionLength, dis(u"B"_s).size() - 9);
    EXPECT_EQ(result->text.mid(result->selectionStart, result->selectionLength), en(u"B"_s));
}

TEST(ToggleEntries, lineOffsetsFollowTheirLines)
{
    // Offsets of lines B, C and D; B and C are swapped, which lengthens C by nine and shortens B.
    const OffsetListForTest offsets = {B, C, D};
    const auto result = toggleEntries(Text, B, C + en(u"C"_s).size() - B, ToggleOp::Swap);
    ASSERT_TRUE(result);
    // B keeps its offset because nothing before it changed. C moves back by nine, since B became
    // shorter, and D stays in place because the growth of C makes up for it.
    const QList<qint64> moved = shiftOffsets(offsets, *result);
    EXPECT_EQ(result->text.mid(moved[0], en(u"B"_s).size()), en(u"B"_s));
    EXPECT_EQ(result->text.mid(moved[1], dis(u"C"_s).size()), dis(u"C"_s));
    EXPECT_EQ(result->text.mid(moved[2], dis(u"D"_s).size()), dis(u"D"_s));
}

TEST(ToggleEntries, anEmptySelectionChangesNothing)
{
    // No result at all is returned here, which the caller can tell apart from a result whose text
    // is unchanged. The same holds for an empty text.
    EXPECT_FALSE(toggleEntries(Text, 5, 0, ToggleOp::Swap));
    EXPECT_FALSE(toggleEntries(QString(), 0, 0, ToggleOp::Swap));
}

struct SearchCase
{
    const char* name;
    QString haystack;
    QString needle;
    // Start and length describe the current selection, from which the next step goes on. A length
    // of 0 is a plain caret.
    qsizetype start;
    qsizetype length;
    // The offset of the match, or -1 if the needle does not occur.
    qsizetype hit;
    SearchSound sound;
};

class SearchStepTest : public ::testing::TestWithParam<SearchCase>
{
};

TEST_P(SearchStepTest, findsTheNextOccurrence)
{
    const SearchCase& c = GetParam();
    const SearchResult result = searchStep(c.haystack, c.needle, c.start, c.length);
    EXPECT_EQ(result.hit, c.hit);
    EXPECT_EQ(result.sound, c.sound);
}

// In "x ab ab ab" the matches are at 2, 5 and 8: with 2 selected the step goes to 5, and with 8
// selected it wraps to 2. Matches may overlap, so in "aaaa" the step from 0 leads to 1 and not to
// 2. SameMatch is reported when the search comes back to the occurrence already selected, which
// happens if it is the only one. Letter case is ignored.
INSTANTIATE_TEST_SUITE_P(
    Steps, SearchStepTest,
    ::testing::Values(
        SearchCase{"firstFromTheTop", u"x ab ab ab"_s, u"ab"_s, 0, 0, 2, SearchSound::NewMatch},
        SearchCase{"secondAfterTheFirst", u"x ab ab ab"_s, u"ab"_s, 2, 2, 5, SearchSound::NewMatch},
        SearchCase{"wrapsAfterTheLast", u"x ab ab ab"_s, u"ab"_s, 8, 2, 2, SearchSound::NewMatch},
        SearchCase{"theOnlyOccurrenceAlreadySelected", u"x ab y"_s, u"AB"_s, 2, 2, 2,
                   SearchSound::SameMatch},
        SearchCase{"absent", u"x ab y"_s, u"zz"_s, 1, 0, -1, SearchSound::NoMatch},
        SearchCase{"emptyText", u""_s, u"a"_s, 0, 0, -1, SearchSound::NoMatch},
        SearchCase{"anyLetterCase", u"Scenery_Pack x"_s, u"SCENERY_PACK"_s, 0, 0, 0,
                   SearchSound::NewMatch},
        SearchCase{"overlappingStepsOfTwoCharacters", u"aaaa"_s, u"aa"_s, 0, 2, 1,
                   SearchSound::NewMatch},
        SearchCase{"overlappingStepsThenWrap", u"aaaa"_s, u"aa"_s, 2, 2, 0, SearchSound::NewMatch},
        SearchCase{"oneCharacterMovesOn", u"a.a.a"_s, u"a"_s, 0, 1, 2, SearchSound::NewMatch},
        SearchCase{"oneCharacterWrapsFromTheLast", u"a.a.a"_s, u"a"_s, 4, 1, 0,
                   SearchSound::NewMatch},
        SearchCase{"oneCharacterOnlyOccurrence", u"..a.."_s, u"A"_s, 2, 1, 2,
                   SearchSound::SameMatch},
        SearchCase{"caretAfterTheMatchStartsBeforeIt", u"ab"_s, u"b"_s, 2, 0, 1,
                   SearchSound::NewMatch}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SearchStep, aSelectionPastTheEndSearchesFromTheTop)
{
    // The selection would end at 13 in a text of 5 characters. That is reported in
    // selectionPastEnd, and the search still gives a match.
    const SearchResult result = searchStep(u"ab ab"_s, u"ab"_s, 4, 9);
    EXPECT_TRUE(result.selectionPastEnd);
    EXPECT_EQ(result.hit, 0);
}

TEST(SearchStep, positionsBeyondSixteenBitsAreFoundAndWrap)
{
    QString big(3 * 1024 * 1024, u'.');
    // The replaced part and the needle both have six characters, so the positions stay put. 40,000
    // is beyond a signed 16-bit number and 2,500,000 beyond an unsigned one, so a position cut to
    // either size would be wrong.
    big.replace(40'000, 6, u"needle"_s);
    big.replace(2'500'000, 6, u"NEEDLE"_s);
    SearchResult result = searchStep(big, u"needle"_s, 0, 0);
    EXPECT_EQ(result.hit, 40'000);
    // Each step selects the previous hit with the needle's length, as an editor would before
    // searching on.
    result = searchStep(big, u"needle"_s, result.hit, 6);
    EXPECT_EQ(result.hit, 2'500'000);
    result = searchStep(big, u"needle"_s, result.hit, 6);
    EXPECT_EQ(result.hit, 40'000);
    EXPECT_EQ(result.sound, SearchSound::NewMatch);
}

} // namespace

namespace {

TEST(EnableLines, switchesOnOnlyTheNamedDisabledEntriesWhateverTheirCase)
{
    const QString text =
        u"I\n1000 version\nSCENERY\n\nSCENERY_PACK_DISABLED Custom Scenery/A/\n"
        u"scenery_pack_disabled Custom Scenery/B/\n"
        u"SCENERY_PACK_DISABLED Custom Scenery/C/\nSCENERY_PACK Custom Scenery/D/"_s;
    // B is named in upper case but stands in lower case in the text, and is still found. D is
    // named as disabled although it is already on, so it stays as it is. A is not named and
    // remains off.
    const std::optional<ToggleResult> result =
        enableLines(text, {u"SCENERY_PACK_DISABLED Custom Scenery/B/"_s,
                           u"SCENERY_PACK_DISABLED Custom Scenery/C/"_s,
                           u"SCENERY_PACK_DISABLED Custom Scenery/D/"_s});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text, u"I\n1000 version\nSCENERY\n\nSCENERY_PACK_DISABLED Custom Scenery/A/\n"
                            u"SCENERY_PACK Custom Scenery/B/\nSCENERY_PACK Custom Scenery/C/\n"
                            u"SCENERY_PACK Custom Scenery/D/"_s);
    // Only B and C were changed. D gives no edit, not even one with a difference of 0.
    ASSERT_EQ(result->edits.size(), 2);
    EXPECT_EQ(result->edits.at(0).second, -9);
    // The colours of the lines after them move with their text.
    const qsizetype d = text.indexOf(u"SCENERY_PACK Custom"_s);
    EXPECT_EQ(shiftOffsets({d}, *result), QList<qint64>{d - 18});
    // If no entry matches, no result is returned, just as for a toggle with an empty selection.
    EXPECT_FALSE(enableLines(text, {u"SCENERY_PACK_DISABLED Custom Scenery/Z/"_s}));
}

} // namespace
