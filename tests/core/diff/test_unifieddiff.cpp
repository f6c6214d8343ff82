/*
 * Checks the unified diff and the added-line flags against one fixed sample and against thousands
 * of random text pairs. A small patch reader, applyDiff, turns the first text back into the second
 * from the diff alone, so the diff is judged by what it does and not by its exact form. The flags
 * are compared with the plus lines of the diff of the same pair. Fixed seeds make a failing round
 * come back on the next run.
 */
#include "core/diff/unifieddiff.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Lines with their line feeds, as the diff sees them.
QStringList linesOf(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = text.indexOf(u'\n', start);
        // The last line may lack its line feed and is kept as it is: "a\nb" gives "a\n" and "b".
        // An empty text gives no lines, and a final line feed adds no empty one.
        const qsizetype next = end < 0 ? text.size() : end + 1;
        lines << text.mid(start, next - start);
        start = next;
    }
    return lines;
}

// Applies a unified diff as patch(1) would, checking every context and removed line; an empty
// optional when the diff does not fit the text.
std::optional<QString> applyDiff(const QString& before, const QString& diff)
{
    const QStringList a = linesOf(before);
    const QStringList d = linesOf(diff);
    QStringList out;
    qsizetype ai = 0;
    qsizetype k = 2; // after the two header lines
    while (k < d.size()) {
        const QString& header = d.at(k++);
        if (!header.startsWith(u"@@ -"))
            return std::nullopt;
        // Takes the old range between "@@ -" and the next space: "@@ -8,4 +8,4 @@" gives "8,4", so
        // start 8 and length 4. The new range is not checked.
        const QString from = header.mid(4, header.indexOf(u' ', 4) - 4);
        const qsizetype comma = from.indexOf(u',');
        const qsizetype start = from.left(comma < 0 ? from.size() : comma).toLongLong();
        // A range without a comma stands for one line.
        const qsizetype length = comma < 0 ? 1 : from.mid(comma + 1).toLongLong();
        // Line numbers count from 1, so start 8 is index 7. An empty range names the line after
        // which to insert instead, so "-0,0" means index 0 without subtracting.
        const qsizetype first = length == 0 ? start : start - 1;
        // Hunks must come in order without overlapping: one that starts before the lines already
        // used, or past the end, does not fit.
        if (first < ai || first > a.size())
            return std::nullopt;
        while (ai < first)
            out << a.at(ai++);
        // Lines inside a hunk carry a mark first, so a text line that itself begins with @@ does
        // not end the hunk.
        while (k < d.size() && !d.at(k).startsWith(u"@@")) {
            const QString& line = d.at(k++);
            const QChar mark = line.at(0);
            QString body = line.mid(1);
            // "\ No newline at end of file" after a line: that line has no line feed.
            if (k < d.size() && d.at(k).startsWith(u'\\')) {
                body.chop(1);
                ++k;
            }
            if (mark == u'+') {
                out << body;
                continue;
            }
            if (ai >= a.size() || a.at(ai) != body || (mark != u' ' && mark != u'-'))
                return std::nullopt;
            if (mark == u' ')
                out << body;
            ++ai;
        }
    }
    // What follows the last hunk is unchanged and is not in the diff.
    while (ai < a.size())
        out << a.at(ai++);
    return out.join(QString());
}

TEST(UnifiedDiff, writesWhatDiffWrites)
{
    const QString before = u"a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\n"_s;
    const QString after = u"a\nb\nX\nd\ne\nf\ng\nh\ni\nj\nk"_s;
    // As printed by GNU diff -u --label old --label new.
    EXPECT_EQ(unifiedDiff(before, after, u"old"_s, u"new"_s),
              u"--- old\n+++ new\n"
              "@@ -1,6 +1,6 @@\n a\n b\n-c\n+X\n d\n e\n f\n"
              "@@ -8,4 +8,4 @@\n h\n i\n j\n-k\n+k\n\\ No newline at end of file\n"_s);
    EXPECT_EQ(unifiedDiff(before, before, u"old"_s, u"new"_s), QString());
    EXPECT_EQ(unifiedDiff(QString(), u"x\n"_s, u"old"_s, u"new"_s),
              u"--- old\n+++ new\n@@ -0,0 +1 @@\n+x\n"_s);
}

TEST(UnifiedDiff, anyDiffTurnsTheFirstTextIntoTheSecond)
{
    std::mt19937 random(12345);
    // Six pieces with three endings make 18 different lines, so repeated lines are common, within
    // one text and between the two.
    const QStringList pieces = {u"a"_s, u"b"_s, u"c"_s, u"SCENERY_PACK x/"_s, u""_s, u"d"_s};
    for (int round = 0; round < 2000; ++round) {
        QStringList lines[2];
        for (QStringList& side : lines) {
            const int count = int(random() % 14);
            for (int i = 0; i < count; ++i)
                side << pieces.at(qsizetype(random() % pieces.size()))
                            + QString::number(random() % 3);
        }
        QString texts[2];
        for (int s = 0; s < 2; ++s) {
            texts[s] = lines[s].join(u'\n');
            // About half of the texts that are not empty end with a line feed, which exercises the
            // "No newline" mark on either side.
            if (!texts[s].isEmpty() && random() % 2)
                texts[s] += u'\n';
        }
        const QString diff = unifiedDiff(texts[0], texts[1], u"a"_s, u"b"_s, int(random() % 4));
        if (texts[0] == texts[1]) {
            EXPECT_TRUE(diff.isEmpty());
            continue;
        }
        const std::optional<QString> patched = applyDiff(texts[0], diff);
        ASSERT_TRUE(patched) << diff.toStdString();
        ASSERT_EQ(*patched, texts[1]) << diff.toStdString();
    }
}

TEST(AddedLines, areTheLinesTheDiffShowsAdded)
{
    std::mt19937 random(54321);
    const QStringList pieces = {u"a"_s, u"b"_s, u"c"_s, u""_s};
    for (int round = 0; round < 2000; ++round) {
        QString texts[2];
        for (QString& text : texts) {
            QStringList side;
            const int count = int(random() % 12);
            for (int i = 0; i < count; ++i)
                side << pieces.at(qsizetype(random() % pieces.size()))
                            + QString::number(random() % 3);
            text = side.join(u'\n');
            if (!text.isEmpty() && random() % 2)
                text += u'\n';
        }
        const QStringList after = linesOf(texts[1]);
        const std::vector<bool> added = addedLines(texts[0], texts[1]);
        // There is one flag for each line as linesOf counts them, so a last line without a line
        // feed has one too.
        ASSERT_EQ(added.size(), size_t(after.size()));
        QStringList flagged;
        for (qsizetype i = 0; i < after.size(); ++i) {
            // The line feed is dropped because split() below removes it from the diff's lines as
            // well.
            if (added[size_t(i)])
                flagged << after.at(i).chopped(after.at(i).endsWith(u'\n') ? 1 : 0);
        }
        QStringList plus;
        const QStringList diffLines = unifiedDiff(texts[0], texts[1], u"a"_s, u"b"_s).split(u'\n');
        // Starts after the two header lines, as "+++ b" would otherwise pass for an added line.
        for (qsizetype i = 2; i < diffLines.size(); ++i) {
            if (diffLines.at(i).startsWith(u'+'))
                plus << diffLines.at(i).mid(1);
        }
        ASSERT_EQ(flagged, plus) << texts[0].toStdString() << "|" << texts[1].toStdString();
    }
}

TEST(UnifiedDiff, aReorderedFileOfTwentyThousandPacksComparesInAMoment)
{
    QStringList lines = {u"I"_s, u"1000 Version"_s, u"SCENERY"_s, u""_s};
    for (int i = 0; i < 20'000; ++i)
        lines << u"SCENERY_PACK Custom Scenery/Pack %1/"_s.arg(i);
    QStringList moved = lines;
    std::mt19937 random(7);
    // The four header lines stay in place and the packs alone are shuffled.
    std::shuffle(moved.begin() + 4, moved.end(), random);
    // A few duplicates too, which the comparison cannot anchor on.
    moved.insert(100, moved.at(200));
    const QString before = lines.join(u'\n') + u'\n';
    const QString after = moved.join(u'\n') + u'\n';

    QElapsedTimer clock;
    clock.start();
    const QString diff = unifiedDiff(before, after, u"a"_s, u"b"_s);
    EXPECT_LT(clock.elapsed(), 2000);
    // An empty optional differs from any text, so a diff that does not fit fails here too.
    EXPECT_EQ(applyDiff(before, diff), after);
}

} // namespace
