/*
 * Checks where coloured runs fall in the shown texts and in a difference, and which line surrounds
 * a caret. Each plan is built from a plain string, its runs are filtered by colour, and the
 * positions are checked mostly by cutting the same string at them. The black run over the whole
 * text comes first in the list, and coloured runs follow it. Offsets that start no line come back
 * in a list of their own and colour nothing.
 */
#include "core/reorder/highlight.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Keeps the plan's own order, which the tests rely on when they index the result.
QList<ColourRun> runsOf(const HighlightPlan& plan, RunColour colour)
{
    QList<ColourRun> result;
    for (const ColourRun& run : plan.runs) {
        if (run.colour == colour)
            result << run;
    }
    return result;
}

TEST(PlanHighlights, colourLinesWithTheirLineFeedThenPrefixesAnywhere)
{
    //                   0123456789012345678901234567890123456
    const QString text = u"SCENERY_PACK a\nscenery_pack_disabled b\n\nx SCENERY_PACK y"_s;
    // The first line takes 15 characters with its line feed and the second 24, so the offsets 15
    // and 39 are line starts; 39 is the empty line.
    const HighlightPlan plan = planHighlights(text, {15, 39});
    ASSERT_EQ(plan.runs.constFirst().colour, RunColour::Black);
    EXPECT_EQ(plan.runs.constFirst().length, text.size());

    const QList<ColourRun> orange = runsOf(plan, RunColour::Orange);
    ASSERT_EQ(orange.size(), 2);
    EXPECT_EQ(text.mid(orange[0].start, orange[0].length), u"scenery_pack_disabled b\n"_s);
    EXPECT_EQ(text.mid(orange[1].start, orange[1].length), u"\n"_s); // an empty line: its line feed

    const QList<ColourRun> red = runsOf(plan, RunColour::Red);
    ASSERT_EQ(red.size(), 1);
    EXPECT_EQ(red[0].start, 15);
    // The red run covers the 21 characters of the prefix and the space after it.
    EXPECT_EQ(red[0].length, 22);
    const QList<ColourRun> green = runsOf(plan, RunColour::Green);
    ASSERT_EQ(green.size(), 2); // never inside the disabled prefix
    EXPECT_EQ(green[0].start, 0);
    // The last line starts at 40 and its prefix two characters later, so a prefix need not open
    // its line to be coloured.
    EXPECT_EQ(green[1].start, 42);
    EXPECT_TRUE(plan.badOffsets.isEmpty());
}

TEST(PlanHighlights, aLastLineWithoutALineFeedIsColouredToTheEnd)
{
    const QString text = u"a\nbc"_s;
    const HighlightPlan plan = planHighlights(text, {2});
    const QList<ColourRun> orange = runsOf(plan, RunColour::Orange);
    ASSERT_EQ(orange.size(), 1);
    EXPECT_EQ(text.mid(orange[0].start, orange[0].length), u"bc"_s);
    EXPECT_TRUE(plan.badOffsets.isEmpty());
}

TEST(PlanHighlights, anOffsetAtNoLineIsReported)
{
    // Past the end, before the start, and at the very end of a text ending in a line feed.
    const HighlightPlan plan = planHighlights(u"a\nb\n"_s, {9, -1, 4});
    EXPECT_TRUE(runsOf(plan, RunColour::Orange).isEmpty());
    ASSERT_EQ(plan.badOffsets.size(), 3);
    EXPECT_EQ(plan.badOffsets[0], (std::pair<qint64, qint64>{9, 0}));
    EXPECT_EQ(plan.badOffsets[1], (std::pair<qint64, qint64>{-1, 0}));
    EXPECT_EQ(plan.badOffsets[2], (std::pair<qint64, qint64>{4, 0}));
}

TEST(PlanDifferenceHighlights, removedRedAddedGreenHeadersAndContextPlain)
{
    // A removed line "-- note" reads "--- note": after the file headers it is still removed.
    const QString diff = u"--- a\n+++ b\n@@ -1,3 +1,2 @@\n--- note\n+++x\n same\n-last\n"
                         u"\\ No newline at end of file\n"_s;
    // The +++ and --- lines are headers only ahead of the @@ line; after it, their first character
    // alone decides the colour.
    const HighlightPlan plan = planDifferenceHighlights(diff);
    ASSERT_EQ(plan.runs.constFirst().colour, RunColour::Black);
    EXPECT_EQ(plan.runs.constFirst().length, diff.size());
    QStringList red;
    for (const ColourRun& run : runsOf(plan, RunColour::Red))
        red << diff.mid(run.start, run.length);
    QStringList green;
    for (const ColourRun& run : runsOf(plan, RunColour::Green))
        green << diff.mid(run.start, run.length);
    EXPECT_EQ(red, (QStringList{u"--- note\n"_s, u"-last\n"_s}));
    EXPECT_EQ(green, QStringList{u"+++x\n"_s});
    EXPECT_TRUE(runsOf(plan, RunColour::Orange).isEmpty());
    EXPECT_TRUE(planDifferenceHighlights(QString()).runs.size() == 1);
}

TEST(LineAround, selectsTheLineWithoutItsLineFeed)
{
    const QString text = u"I\n1000 version\nSCENERY\nlast"_s;
    struct Case
    {
        qsizetype caret;
        qsizetype start;
        qsizetype length;
    };
    // A caret on a line feed belongs to the line that it ends: 14 gives the line of 12 characters
    // from 2. A caret at 27, the text's size, still gives the last line.
    const Case cases[] = {
        {0, 0, 1},   {1, 0, 1},   {2, 2, 12},  {8, 2, 12},
        {14, 2, 12}, {18, 15, 7}, {23, 23, 4}, // the last line, without a line feed, whole
        {27, 23, 4},
    };
    for (const Case& c : cases) {
        const auto [start, length] = lineAround(text, c.caret);
        EXPECT_EQ(start, c.start) << c.caret;
        EXPECT_EQ(length, c.length) << c.caret;
    }
}

} // namespace
