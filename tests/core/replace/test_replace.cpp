/*
 * Tests the replacement engine and the table handling around it. applyTable counts each original
 * in the untouched source, while the rows act in order on two separate outputs; its result holds
 * the source, both outputs and the report. Fixed cases pin down the rules, and generated cases
 * compare the result with a reference implementation at two block sizes. The remaining tests cover
 * restoring a table from columns of uneven length, the clipboard layout, and which dropped items
 * are accepted.
 */
#include "core/replace/replace.h"
#include "core/text/localisation.h"
#include "reference/reference_replace.h"
#include "support/fixtures.h"
#include "support/recorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace Qt::StringLiterals;
using namespace kv;
using namespace kv::replace;
using kv::test::readFile;
using kv::test::writeFile;

namespace {

struct ProcessCase
{
    const char* name;
    QString source;
    // Applied in order; each row works on what the rows before it have produced.
    QList<Row> rows;
    QString output1;
    QString output2;
    // One entry for each original that is not empty, with its count in the source; an entry begins
    // with the line end rather than closing with it.
    QString report;
};

class ApplyTableTest : public ::testing::TestWithParam<ProcessCase>
{
};

TEST_P(ApplyTableTest, countsOnTheSourceAndReplacesInBothOutputs)
{
    const ProcessCase& c = GetParam();
    // The first entry of each column is its heading, a file name. The replacement rows are
    // appended after it, which keeps the three columns at the same length.
    ReplacementTable table{{u"src.txt"_s}, {u"one.txt"_s}, {u"two.txt"_s}};
    for (const Row& row : c.rows) {
        table.org << row.org;
        table.dest1 << row.dest1;
        table.dest2 << row.dest2;
    }
    const replace::Run run = applyTable(c.source, table, u"\n"_s);
    EXPECT_EQ(run.texts[0], c.source);
    EXPECT_EQ(run.texts[1], c.output1);
    EXPECT_EQ(run.texts[2], c.output2);
    EXPECT_EQ(run.report, c.report);
}

// Letters whose case folding is out of the ordinary: sharp s and its capital, the three sigmas,
// dotted and dotless i, the Kelvin sign, a letter outside the basic plane and its capital.
const QStringList Pieces = {u"a"_s,         u"A"_s,      u"b"_s,      u"B"_s,      u" "_s,
                            u"\u00DF"_s,    u"\u1E9E"_s, u"ss"_s,     u"\u03C3"_s, u"\u03C2"_s,
                            u"\u03A3"_s,    u"i"_s,      u"I"_s,      u"\u0131"_s, u"\u0130"_s,
                            u"k"_s,         u"\u212A"_s, u"\u00E9"_s, u"\u00C9"_s, u"\U00010428"_s,
                            u"\U00010400"_s};

// Joins randomly picked pieces. The number counts picks, not UTF-16 units, since "ss" and the
// letters outside the basic plane take two units each; 0 gives an empty text.
QString randomText(std::mt19937& random, int pieces)
{
    QString text;
    for (int i = 0; i < pieces; ++i)
        text += Pieces.at(qsizetype(random() % Pieces.size()));
    return text;
}

TEST(ApplyTable, givesWhatQtsOwnCaseInsensitiveReplaceGivesOnGeneratedCases)
{
    // A fixed seed brings up the same cases on each run, so the round number in a failure message
    // is enough to find the case again.
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        const QString source = randomText(random, int(random() % 60));
        ReplacementTable table{{u"src.txt"_s}, {u"one.txt"_s}, {u"two.txt"_s}};
        const int rows = int(random() % 8);
        for (int r = 0; r < rows; ++r) {
            // Originals taken from the text, or made up; outputs that may form new matches.
            const bool fromText = source.size() > 2 && random() % 2 == 0;
            // When the original comes from the text, the source has at least 3 units, so the
            // divisor is at least 2 and the start lies between 0 and size - 2. mid() shortens a
            // piece that runs past the end, which leaves 1 to 3 units and never an empty original.
            const qsizetype at = fromText ? qsizetype(random() % (source.size() - 1)) : 0;
            QString original = fromText ? source.mid(at, 1 + qsizetype(random() % 3))
                                        : randomText(random, 1 + int(random() % 3));
            // A piece cut from the text may start or end in the middle of a surrogate pair. Half a
            // pair is no character, so two whole pieces take its place. Looking at the first and
            // last unit needs a text that is not empty, which both ways of making the original
            // ensure.
            if (QStringView(original).back().isHighSurrogate() || original.front().isLowSurrogate())
                original = randomText(random, 2);
            table.org << original;
            // Zero pieces can come up, so deletions are tested along with replacements.
            table.dest1 << randomText(random, int(random() % 3));
            table.dest2 << randomText(random, int(random() % 3));
        }
        const replace::Run plain = reference::applyTable(source, table, u"\n"_s);
        // Worked on whole, and in blocks of a few lines.
        for (const qsizetype blockSize : {qsizetype(1) << 20, qsizetype(3)}) {
            // The result must not depend on the block size. A source has at most 59 pieces, or 118
            // units, far below the larger size of 1048576.
            const replace::Run fast = applyTable(source, table, u"\n"_s, blockSize);
            ASSERT_EQ(fast.texts, plain.texts) << round << ": " << source.toStdString();
            ASSERT_EQ(fast.report, plain.report) << round << ": " << source.toStdString();
        }
    }
}

// Counting and replacing follow different rules. "aa" occurs in "aaaa" at 0, 1 and 2, so the
// report says 3, yet replacement moves on past each match and gives two X. In the chained case "a"
// becomes "b" and then "c", but the second row is reported with 0, because the source held no "b".
// An empty original neither replaces anything nor appears in the report.
INSTANTIATE_TEST_SUITE_P(
    Tables, ApplyTableTest,
    ::testing::Values(ProcessCase{"overlappingCountNonOverlappingReplacement",
                                  u"aaaa"_s,
                                  {{u"aa"_s, u"X"_s, u"Y"_s}},
                                  u"XX"_s,
                                  u"YY"_s,
                                  u"\n \u2022 3 x \u201Caa\u201D"_s},
                      ProcessCase{"anyLetterCase",
                                  u"ABC abc Abc"_s,
                                  {{u"abc"_s, u"x"_s, u"Xy"_s}},
                                  u"x x x"_s,
                                  u"Xy Xy Xy"_s,
                                  u"\n \u2022 3 x \u201Cabc\u201D"_s},
                      ProcessCase{"chainedRowsCountTheUnchangedSource",
                                  u"a"_s,
                                  {{u"a"_s, u"b"_s, u"b"_s}, {u"b"_s, u"c"_s, u"c"_s}},
                                  u"c"_s,
                                  u"c"_s,
                                  u"\n \u2022 1 x \u201Ca\u201D\n \u2022 0 x \u201Cb\u201D"_s},
                      ProcessCase{"emptyOriginalIsSkipped",
                                  u"keep"_s,
                                  {{u""_s, u"x"_s, u"y"_s}},
                                  u"keep"_s,
                                  u"keep"_s,
                                  u""_s},
                      ProcessCase{"emptyDestinationDeletes",
                                  u"a-b-c"_s,
                                  {{u"-"_s, u""_s, u"+"_s}},
                                  u"abc"_s,
                                  u"a+b+c"_s,
                                  u"\n \u2022 2 x \u201C-\u201D"_s},
                      ProcessCase{"accentsFoldToo",
                                  u"Été été"_s,
                                  {{u"ÉTÉ"_s, u"summer"_s, u"S"_s}},
                                  u"summer summer"_s,
                                  u"S S"_s,
                                  u"\n \u2022 2 x \u201CÉTÉ\u201D"_s},
                      ProcessCase{"emptyTable", u"text"_s, {}, u"text"_s, u"text"_s, u""_s}),
    [](const auto& info) { return std::string(info.param.name); });

// 70000 lies beyond both 32767 and 65535; a 16-bit counter would wrap round to 4464.
TEST(CountOccurrences, isNotLimitedToSixteenBits)
{
    // The destination columns hold only their headings, so the rows have no destination cells; the
    // counts must come out all the same.
    const ReplacementTable table{{u"src.txt"_s, u"a"_s, QString()}, {u"one.txt"_s}, {u"two.txt"_s}};
    // The count of "a"; a row without an original counts nothing and is not reported.
    EXPECT_EQ(applyTable(QString(70'000, u'a'), table, u"\n"_s).report,
              u"\n \u2022 70000 x \u201Ca\u201D"_s);
}

// The originals column has two entries after its heading, which makes two rows. Cells that the
// shorter columns lack come out as empty texts, so the first row is "o1", empty, "d2".
TEST(RestoreTable, acceptsColumnsOfAnyLength)
{
    const Restored r =
        restoreTable({{u"src"_s, u"o1"_s, u"o2"_s}, {u"one"_s}, {u"two"_s, u"d2"_s}});
    EXPECT_EQ(r.orgHeading, u"src"_s);
    EXPECT_EQ(r.dest1Heading, u"one"_s);
    EXPECT_EQ(r.dest2Heading, u"two"_s);
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.rows[0].org, u"o1"_s);
    EXPECT_EQ(r.rows[0].dest1, u""_s);
    EXPECT_EQ(r.rows[0].dest2, u"d2"_s);
    EXPECT_EQ(r.rows[1].org, u"o2"_s);
    EXPECT_EQ(r.rows[1].dest2, u""_s);

    // Without any column entries there is no heading at all, which is not the same as a heading
    // with an empty text.
    const Restored empty = restoreTable({});
    EXPECT_FALSE(empty.orgHeading);
    EXPECT_TRUE(empty.rows.isEmpty());
}

TEST(ClipboardText, headingsAnEmptyLineThenRows)
{
    EXPECT_EQ(
        clipboardText({u"a.txt"_s, u"b.txt"_s, u"c.txt"_s}, {{u"x"_s, u"y"_s, u"z"_s}}, u"\r\n"_s),
        u"a.txt\tb.txt\tc.txt\r\n\r\nx\ty\tz\r\n"_s);
    // Empty headings still get their tabs, and the empty line after the headings stays even when
    // no rows follow.
    EXPECT_EQ(clipboardText({u"a"_s, u""_s, u""_s}, {}, u"\n"_s), u"a\t\t\n\n"_s);
}

// Fills a folder with the different kinds of item a user may drop. A failed ASSERT in SetUp keeps
// the test body from running, so no test judges a folder that is only half made.
class DropTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeFile(dir.filePath(u"notes.txt"_s), "x");
        writeFile(dir.filePath(u"other.TXT"_s), "x");
        writeFile(dir.filePath(u"image.png"_s), "x");
        writeFile(dir.filePath(u"noext"_s), "x");
        // A folder with a .txt name shows that the extension alone is not enough.
        ASSERT_TRUE(QDir(dir.path()).mkdir(u"folder.txt"_s));
        ASSERT_TRUE(QFile::link(dir.filePath(u"notes.txt"_s), dir.filePath(u"link.txt"_s)));
        // chain.txt leads to link.txt and only then to notes.txt, two steps where one is followed.
        // broken.txt, made next, points at a name that is never created.
        ASSERT_TRUE(QFile::link(dir.filePath(u"link.txt"_s), dir.filePath(u"chain.txt"_s)));
        ASSERT_TRUE(QFile::link(dir.filePath(u"gone.txt"_s), dir.filePath(u"broken.txt"_s)));
    }
    MaybeItem item(const QString& name) const { return GetFitemAbsPath(dir.filePath(name), false); }
    QTemporaryDir dir;
};

TEST_F(DropTest, acceptsOneExistingTextFileFollowingOneLink)
{
    struct Case
    {
        QStringList names;
        QString accepted; // "" for refused
    };
    // The extension counts in either letter case, so other.TXT passes. Two files together are
    // refused although each would pass alone, and so is an empty drop.
    const Case cases[] = {
        {{u"notes.txt"_s}, u"notes.txt"_s},
        {{u"other.TXT"_s}, u"other.TXT"_s},
        {{u"link.txt"_s}, u"notes.txt"_s},
        {{u"image.png"_s}, u""_s},
        {{u"noext"_s}, u""_s},
        {{u"notes.txt"_s, u"other.TXT"_s}, u""_s},
        {{u"folder.txt"_s}, u""_s},
        {{u"chain.txt"_s}, u""_s},
        {{u"broken.txt"_s}, u""_s},
        {{u"missing.txt"_s}, u""_s},
        {{}, u""_s},
    };
    for (const Case& c : cases) {
        QList<MaybeItem> dropped;
        for (const QString& name : c.names)
            dropped << item(name);
        const MaybeItem accepted = acceptDrop(dropped);
        if (c.accepted.isEmpty()) {
            EXPECT_FALSE(accepted) << c.names.join(u',').toStdString();
        } else {
            ASSERT_TRUE(accepted) << c.names.join(u',').toStdString();
            // For link.txt the accepted item is its target, notes.txt, and not the link itself.
            EXPECT_EQ(accepted->fsPath(), dir.filePath(c.accepted));
        }
    }
}

} // namespace
