/*
 * Turns two texts into a sequence of line operations, then prints it as hunks or returns it as
 * flags for the new text. linesOf cuts each text into views, Differ emits Same, Removed and Added
 * in order, and unifiedDiff or addedLines replays them while counting its place in each text. Same
 * uses up a line on both sides, Removed one of the old side, Added one of the new. The replay
 * indexes the lists by these counts, so the operations must cover both lists exactly.
 */
#include "unifieddiff.h"

#include <QHash>
#include <QList>
#include <QStringView>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace kv {
namespace {

// Each line with its line feed, so that a last line without one differs from the same line with
// one, as it does in the file.
QList<QStringView> linesOf(const QString& text)
{
    // Views into `text`, which must outlive them. An empty text has no lines, and "a\nb" gives
    // "a\n" and "b".
    QList<QStringView> lines;
    const QStringView all(text);
    qsizetype start = 0;
    while (start < all.size()) {
        const qsizetype end = all.indexOf(u'\n', start);
        const qsizetype next = end < 0 ? all.size() : end + 1;
        lines << all.sliced(start, next - start);
        start = next;
    }
    return lines;
}

enum class Op : char { Same, Removed, Added };

// Keeps references to both lists, so they must outlive it. run moves the operations out, so an
// object serves for one comparison.
class Differ
{
public:
    Differ(const QList<QStringView>& a, const QList<QStringView>& b) : m_a(a), m_b(b) {}

    std::vector<Op> run()
    {
        compare(0, m_a.size(), 0, m_b.size());
        return std::move(m_ops);
    }

private:
    // Gaps up to this many line pairs are compared line by line.
    static constexpr qsizetype MaxTableCells = qsizetype(4) * 1024 * 1024;

    // Appends the operations for exactly these two ranges, in order. Equal lines at both ends are
    // peeled off first. For x y z against x z, x is the prefix, z the suffix, and the gap between
    // leaves y as removed.
    void compare(qsizetype alo, qsizetype ahi, qsizetype blo, qsizetype bhi)
    {
        while (alo < ahi && blo < bhi && m_a.at(alo) == m_b.at(blo)) {
            m_ops.push_back(Op::Same);
            ++alo;
            ++blo;
        }
        // Counted from where the prefix stopped, so no line is matched twice: x x against x uses
        // up the only x of b as prefix, and the second x of a is removed. The suffix is emitted
        // last, after the gap.
        qsizetype common = 0;
        while (alo < ahi - common && blo < bhi - common
               && m_a.at(ahi - common - 1) == m_b.at(bhi - common - 1))
            ++common;
        ahi -= common;
        bhi -= common;

        const std::vector<std::pair<qsizetype, qsizetype>> anchors =
            uniqueAnchors(alo, ahi, blo, bhi);
        if (anchors.empty()) {
            compareSmall(alo, ahi, blo, bhi);
        } else {
            // Each call covers the gap before an anchor and leaves the anchor out, so the ranges
            // shrink and the recursion ends. A line repeated in the whole text may be unique
            // within a gap and become an anchor there.
            for (const auto& [ai, bi] : anchors) {
                compare(alo, ai, blo, bi);
                m_ops.push_back(Op::Same);
                alo = ai + 1;
                blo = bi + 1;
            }
            compare(alo, ahi, blo, bhi);
        }
        m_ops.insert(m_ops.end(), size_t(common), Op::Same);
    }

    // Lines that occur once in each range, in the longest order both ranges share.
    std::vector<std::pair<qsizetype, qsizetype>> uniqueAnchors(qsizetype alo, qsizetype ahi,
                                                               qsizetype blo, qsizetype bhi) const
    {
        struct Seen
        {
            // The positions are those of the last occurrence, so they are used only when both
            // counts are 1.
            qsizetype inA = 0, inB = 0, atA = -1, atB = -1;
        };
        QHash<QStringView, Seen> seen;
        for (qsizetype i = alo; i < ahi; ++i) {
            Seen& s = seen[m_a.at(i)];
            ++s.inA;
            s.atA = i;
        }
        // Lines found only in b are not entered, as they can never be anchors.
        for (qsizetype j = blo; j < bhi; ++j) {
            const auto found = seen.find(m_b.at(j));
            if (found != seen.end()) {
                ++found->inB;
                found->atB = j;
            }
        }
        std::vector<std::pair<qsizetype, qsizetype>> pairs;
        for (qsizetype i = alo; i < ahi; ++i) {
            const Seen& s = seen.value(m_a.at(i));
            if (s.inA == 1 && s.inB == 1)
                pairs.emplace_back(i, s.atB);
        }
        // Longest increasing run of B positions (patience sorting), taken back from its end.
        std::vector<qsizetype> tails; // index into pairs of the smallest tail of each length
        // For each pair, the pair before it in its best run, or -1. With B positions 3, 1, 2 the 1
        // replaces the 3 as tail of length one, and the 2 then starts length two with the 1 as
        // predecessor. The run read back is 2, 1.
        std::vector<qsizetype> previous(pairs.size(), -1);
        for (qsizetype k = 0; k < qsizetype(pairs.size()); ++k) {
            const auto at = std::lower_bound(
                tails.begin(), tails.end(), pairs[size_t(k)].second,
                [&](qsizetype t, qsizetype value) { return pairs[size_t(t)].second < value; });
            if (at != tails.begin())
                previous[size_t(k)] = *(at - 1);
            if (at == tails.end())
                tails.push_back(k);
            else
                *at = k;
        }
        std::vector<std::pair<qsizetype, qsizetype>> anchors;
        for (qsizetype k = tails.empty() ? -1 : tails.back(); k >= 0; k = previous[size_t(k)])
            anchors.push_back(pairs[size_t(k)]);
        // compare walks the anchors forward, so both positions have to rise.
        std::reverse(anchors.begin(), anchors.end());
        return anchors;
    }

    // Longest common subsequence by table when the gap is small; all removed and added otherwise.
    void compareSmall(qsizetype alo, qsizetype ahi, qsizetype blo, qsizetype bhi)
    {
        const qsizetype n = ahi - alo;
        const qsizetype m = bhi - blo;
        // The limit bounds time and memory: 2048 by 2048 lines still use the table, about 16 MiB
        // of it, while 2049 by 2048 do not. When one side is empty, one of the two inserts adds
        // nothing.
        if (n == 0 || m == 0 || n * m > MaxTableCells) {
            m_ops.insert(m_ops.end(), size_t(n), Op::Removed);
            m_ops.insert(m_ops.end(), size_t(m), Op::Added);
            return;
        }
        // lengths[i][j]: the longest common run of a[alo + i..] and b[blo + j..].
        std::vector<quint32> lengths(size_t((n + 1) * (m + 1)), 0);
        // The table has one extra row and column that stay 0, so i + 1 and j + 1 are valid for
        // every line.
        const auto cell = [&](qsizetype i, qsizetype j) -> quint32& {
            return lengths[size_t(i * (m + 1) + j)];
        };
        // Filled from the end, because each cell needs those after it; the walk below can then go
        // forward and emit the operations in order.
        for (qsizetype i = n - 1; i >= 0; --i) {
            for (qsizetype j = m - 1; j >= 0; --j)
                cell(i, j) = m_a.at(alo + i) == m_b.at(blo + j)
                                 ? cell(i + 1, j + 1) + 1
                                 : std::max(cell(i + 1, j), cell(i, j + 1));
        }
        qsizetype i = 0;
        qsizetype j = 0;
        // Steps to the side that keeps the longer common run. A tie takes the removal first, so a
        // replaced line shows as "-" and then "+".
        while (i < n && j < m) {
            if (m_a.at(alo + i) == m_b.at(blo + j)) {
                m_ops.push_back(Op::Same);
                ++i;
                ++j;
            } else if (cell(i + 1, j) >= cell(i, j + 1)) {
                m_ops.push_back(Op::Removed);
                ++i;
            } else {
                m_ops.push_back(Op::Added);
                ++j;
            }
        }
        // One side is used up here, so at most one of these inserts adds anything.
        m_ops.insert(m_ops.end(), size_t(n - i), Op::Removed);
        m_ops.insert(m_ops.end(), size_t(m - j), Op::Added);
    }

    const QList<QStringView>& m_a;
    const QList<QStringView>& m_b;
    std::vector<Op> m_ops;
};

// "start,length", or "start" alone for one line; an empty range names the line before it.
QString range(qsizetype start, qsizetype length)
{
    if (length == 1)
        return QString::number(start + 1);
    // From index 4, three lines give "5,3" and no lines give "4,0"; an empty range at the very
    // start gives "0,0".
    return u"%1,%2"_s.arg(length == 0 ? start : start + 1).arg(length);
}

void appendLine(QString& out, QChar mark, QStringView line)
{
    // A line normally brings its own line feed; the marker text starts with one for the line that
    // has none.
    out += mark;
    out += line;
    if (!line.endsWith(u'\n'))
        out += u"\n\\ No newline at end of file\n"_s;
}

} // namespace

QString unifiedDiff(const QString& before, const QString& after, const QString& beforeName,
                    const QString& afterName, int context)
{
    if (before == after)
        return {};
    const QList<QStringView> a = linesOf(before);
    const QList<QStringView> b = linesOf(after);
    const std::vector<Op> ops = Differ(a, b).run();

    QString out = u"--- "_s + beforeName + u"\n+++ "_s + afterName + u'\n';
    const qsizetype total = qsizetype(ops.size());
    qsizetype k = 0;
    qsizetype ai = 0; // lines of a and b before ops[k]
    qsizetype bi = 0;
    // Here k is the start of the text or the end of the last hunk, and ai and bi are the matching
    // places in a and b.
    while (k < total) {
        if (ops[size_t(k)] == Op::Same) {
            ++k;
            ++ai;
            ++bi;
            continue;
        }
        // A hunk: back up to `context` lines, then run on while the changes are no more than
        // twice the context apart.
        const qsizetype lead = std::min<qsizetype>(context, std::min(ai, bi));
        const qsizetype start = k - lead;
        const qsizetype aStart = ai - lead;
        const qsizetype bStart = bi - lead;
        qsizetype end = k;
        // With a context of 3, changes 6 equal lines apart share a hunk. The 7th equal line ends
        // it: 3 close this hunk, 3 lead the next and at least one is left out, so hunks never
        // overlap.
        for (qsizetype sameRun = 0; end < total; ++end) {
            if (ops[size_t(end)] == Op::Same) {
                if (++sameRun > 2 * context)
                    break;
            } else {
                sameRun = 0;
            }
        }
        // Trim the hunk's tail to `context` unchanged lines.
        qsizetype trailing = 0;
        // Stops at the last change at the latest, as ops[k] itself is one.
        while (end > start && ops[size_t(end - 1)] == Op::Same) {
            --end;
            ++trailing;
        }
        end += std::min<qsizetype>(trailing, context);

        qsizetype aLength = 0;
        qsizetype bLength = 0;
        for (qsizetype h = start; h < end; ++h) {
            // The comparison adds 1 or 0, so unchanged lines count for both sides.
            aLength += ops[size_t(h)] != Op::Added;
            bLength += ops[size_t(h)] != Op::Removed;
        }
        out += u"@@ -"_s + range(aStart, aLength) + u" +"_s + range(bStart, bLength) + u" @@\n"_s;
        qsizetype x = aStart;
        qsizetype y = bStart;
        for (qsizetype h = start; h < end; ++h) {
            switch (ops[size_t(h)]) {
            case Op::Same:
                appendLine(out, u' ', a.at(x++));
                ++y;
                break;
            case Op::Removed:
                appendLine(out, u'-', a.at(x++));
                break;
            case Op::Added:
                appendLine(out, u'+', b.at(y++));
                break;
            }
        }
        k = end;
        ai = x;
        bi = y;
    }
    return out;
}

// Turning "a\nb\n" into "b\na\n" gives false, true: b is the anchor, and a is removed before it
// and added after it.
std::vector<bool> addedLines(const QString& before, const QString& after)
{
    const QList<QStringView> b = linesOf(after);
    std::vector<bool> added(size_t(b.size()), false);
    if (before == after)
        return added;
    const QList<QStringView> a = linesOf(before);
    const std::vector<Op> ops = Differ(a, b).run();
    size_t y = 0;
    for (const Op op : ops) {
        // A removed line has no place in `after`, so y stays where it is; each other operation
        // fills one flag.
        if (op == Op::Removed)
            continue;
        added[y++] = op == Op::Added;
    }
    return added;
}

} // namespace kv
