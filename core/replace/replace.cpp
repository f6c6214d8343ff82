#include "replace.h"

#include "core/files/filetypes.h"
#include "core/text/lineindex.h"
#include "multisearch.h"

#include <algorithm>
#include <set>
#include <vector>

using namespace Qt::StringLiterals;

namespace kv::replace {

Restored restoreTable(const ReplacementTable& table)
{
    Restored restored;
    if (!table.org.isEmpty())
        restored.orgHeading = table.org.constFirst();
    if (!table.dest1.isEmpty())
        restored.dest1Heading = table.dest1.constFirst();
    if (!table.dest2.isEmpty())
        restored.dest2Heading = table.dest2.constFirst();
    const qsizetype last = std::max({table.org.size(), table.dest1.size(), table.dest2.size()}) - 1;
    for (qsizetype k = 1; k <= last; ++k)
        restored.rows.append({table.org.value(k), table.dest1.value(k), table.dest2.value(k)});
    return restored;
}

QString clipboardText(const Row& headings, const QList<Row>& rows, const QString& eol)
{
    const auto line = [](const Row& row) {
        return row.org + u'\t' + row.dest1 + u'\t' + row.dest2;
    };
    QString text = line(headings) + eol + eol;
    for (const Row& row : rows)
        text += line(row) + eol;
    return text;
}

namespace {

// The rows' originals, folded, each once, with the rows that use it.
struct Needles
{
    QStringList texts;
    std::vector<std::vector<int>> rows;
    std::vector<int> ofRow; // the needle of each row, -1 for a row without an original

    explicit Needles(const QStringList& originals)
    {
        ofRow.assign(size_t(originals.size()), -1);
        for (qsizetype r = 1; r < originals.size(); ++r) {
            if (originals.at(r).isEmpty())
                continue;
            const QString needle = foldedCase(originals.at(r));
            qsizetype at = texts.indexOf(needle);
            if (at < 0) {
                at = texts.size();
                texts << needle;
                rows.emplace_back();
            }
            rows[size_t(at)].push_back(int(r));
            ofRow[size_t(r)] = int(at);
        }
    }
};

// A stretch of the text that ends with a line feed (or the text): when no original holds a line
// feed, no match can cross one, whatever the replacements, and each stretch is worked on alone.
struct Block
{
    qsizetype start;
    qsizetype end;
};

std::vector<Block> blocksOf(QStringView text, bool split, qsizetype size)
{
    std::vector<Block> blocks;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.size();
        if (split && start + size < text.size()) {
            const qsizetype feed = text.indexOf(u'\n', start + size);
            end = feed < 0 ? text.size() : feed + 1;
        }
        blocks.push_back({start, end});
        start = end;
    }
    return blocks;
}

// One output of one block, with its folded twin in which the originals are found.
struct Piece
{
    QString text;
    QString foldedText;

    // Every occurrence of `needle`, left to right and without overlap, becomes `after`. Returns
    // where the new texts lie, as [start, end) in the result.
    std::vector<std::pair<qsizetype, qsizetype>> replace(QStringView needle, const QString& after,
                                                         const QString& foldedAfter)
    {
        std::vector<qsizetype> found;
        const QStringView haystack(foldedText);
        for (qsizetype at = haystack.indexOf(needle); at >= 0;
             at = haystack.indexOf(needle, at + needle.size()))
            found.push_back(at);
        std::vector<std::pair<qsizetype, qsizetype>> inserted;
        if (found.empty())
            return inserted;
        const qsizetype growth = after.size() - needle.size();
        const qsizetype size = text.size() + qsizetype(found.size()) * growth;
        text = rebuilt(text, found, needle.size(), after, size);
        foldedText = rebuilt(foldedText, found, needle.size(), foldedAfter, size);
        for (size_t k = 0; k < found.size(); ++k) {
            const qsizetype at = found[k] + qsizetype(k) * growth;
            inserted.emplace_back(at, at + after.size());
        }
        return inserted;
    }

    static QString rebuilt(const QString& from, const std::vector<qsizetype>& found,
                           qsizetype length, const QString& after, qsizetype size)
    {
        QString result;
        result.reserve(size);
        qsizetype copied = 0;
        for (const qsizetype at : found) {
            result.append(QStringView(from).sliced(copied, at - copied)).append(after);
            copied = at + length;
        }
        result.append(QStringView(from).sliced(copied));
        return result;
    }
};

// Applies the rows in order to one block of one output. Only rows whose original is in the block
// are tried; a replacement then looks around what it put in for originals it may have formed.
QString processBlock(Piece piece, std::set<int> candidates, const Needles& needles,
                     const MultiSearch& search, const QStringList& dests,
                     const QStringList& foldedDests)
{
    const qsizetype reach = search.longest() - 1;
    while (!candidates.empty()) {
        const int row = *candidates.begin();
        candidates.erase(candidates.begin());
        const QString& needle = needles.texts.at(needles.ofRow[size_t(row)]);
        const auto inserted = piece.replace(needle, dests.at(row), foldedDests.at(row));
        // A new occurrence overlaps an inserted text, or spans the place of a removed one.
        qsizetype scanned = 0;
        for (const auto& [start, end] : inserted) {
            const qsizetype from = std::max(start - reach, scanned);
            const qsizetype to = std::max(end, start);
            if (from >= to)
                continue;
            search.find(piece.foldedText, from, to, [&](int found, qsizetype) {
                for (const int later : needles.rows[size_t(found)]) {
                    if (later > row)
                        candidates.insert(later);
                }
            });
            scanned = to;
        }
    }
    return std::move(piece.text);
}

} // namespace

Run applyTable(const QString& source, const ReplacementTable& table, const QString& eol,
               qsizetype blockSize)
{
    // Each original is matched in the case-folded text, which finds the same places as a
    // case-insensitive search, all of them in one pass for the counts; the rows are then applied
    // block by block, trying in each only the rows whose original is there.
    const QString foldedSource = foldedCase(source);
    const Needles needles(table.org);
    const MultiSearch search(needles.texts);
    const bool split = std::none_of(needles.texts.begin(), needles.texts.end(),
                                    [](const QString& n) { return n.contains(u'\n'); });
    const std::vector<Block> blocks = blocksOf(foldedSource, split, blockSize);

    std::vector<qint64> counts(size_t(needles.texts.size()), 0);
    std::vector<std::set<int>> present(blocks.size());
    std::vector<size_t> lastBlock(size_t(needles.texts.size()), blocks.size());
    search.find(foldedSource, 0, foldedSource.size(), [&](int needle, qsizetype at) {
        ++counts[size_t(needle)];
        const auto block =
            std::upper_bound(blocks.begin(), blocks.end(), at,
                             [](qsizetype p, const Block& b) { return p < b.start; });
        const size_t b = size_t(block - blocks.begin()) - 1;
        if (lastBlock[size_t(needle)] == b)
            return;
        lastBlock[size_t(needle)] = b;
        present[b].insert(needles.rows[size_t(needle)].begin(), needles.rows[size_t(needle)].end());
    });

    Run run{{source, {}, {}}, {}};
    for (qsizetype r = 1; r < table.org.size(); ++r) {
        const int needle = needles.ofRow[size_t(r)];
        if (needle < 0)
            continue;
        run.report += eol + u" \u2022 "_s + QString::number(counts[size_t(needle)]) + u" x \u201C"_s
                      + table.org.at(r) + u'\u201D';
    }

    for (int k = 1; k <= 2; ++k) {
        const QStringList& column = k == 1 ? table.dest1 : table.dest2;
        QStringList dests;
        QStringList foldedDests;
        for (qsizetype r = 0; r < table.org.size(); ++r) {
            dests << column.value(r);
            foldedDests << foldedCase(dests.constLast());
        }
        QString& out = run.texts[size_t(k)];
        out.reserve(source.size());
        for (size_t b = 0; b < blocks.size(); ++b) {
            const Block& block = blocks[b];
            const qsizetype length = block.end - block.start;
            if (present[b].empty()) {
                out.append(QStringView(source).sliced(block.start, length));
                continue;
            }
            Piece piece{source.sliced(block.start, length),
                        foldedSource.sliced(block.start, length)};
            out.append(
                processBlock(std::move(piece), present[b], needles, search, dests, foldedDests));
        }
    }
    return run;
}

MaybeItem acceptDrop(const QList<MaybeItem>& dropped)
{
    if (dropped.isEmpty() || !dropped.constFirst() || !dropped.constFirst()->exists())
        return std::nullopt;
    const FolderItem& first = *dropped.constFirst();
    const MaybeItem candidate = first.isShortcut() ? GetItemMoT_f(first, true) : first;
    if (!candidate || dropped.size() > 1 || candidate->isShortcut() || candidate->isFolder()
        || !ExtInFileType(Extension_f(*candidate)))
        return std::nullopt;
    return candidate;
}

} // namespace kv::replace
