/*
 * Pairs each pack of a proposal with its line numbers in the user's file and in the model, to tell
 * whether it moved. The packs come in the model's order, so the model is searched forward, each
 * search starting below the last line found.
 */
#include "proposalreport.h"

#include "core/diff/unifieddiff.h"
#include "core/text/scenerytext.h"

#include <QHash>

namespace kv::scan {

QList<ReportRow> reportRows(const QString& iniText, const Proposal& proposal)
{
    const QString before = normaliseLineEndings(iniText);
    const QStringList beforeLines = splitLines(before);
    const QStringList afterLines = splitLines(proposal.model);
    const std::vector<bool> added = addedLines(before, proposal.model);

    // A line written twice in the file is matched to its copies in order.
    QHash<QString, QList<qsizetype>> linesBefore;
    // Filled from the bottom up so that takeLast gives the topmost copy first: a line at 2 and 7
    // is stored as 7, 2.
    for (qsizetype i = beforeLines.size() - 1; i >= 0; --i)
        linesBefore[beforeLines.at(i)].append(i + 1);

    QList<ReportRow> rows;
    rows.reserve(proposal.packs.size());
    qsizetype next = 0; // where the model's next pack line is looked for
    for (const ProposedPack& pack : proposal.packs) {
        ReportRow row;
        row.tier = pack.tier;
        row.placed = pack.placed;
        row.line = pack.line;
        row.evidence = pack.evidence;
        const qsizetype at = afterLines.indexOf(pack.line, next);
        if (at >= 0) {
            row.lineAfter = at + 1;
            next = at + 1;
        }
        if (!pack.isNew) {
            const auto found = linesBefore.find(pack.line);
            if (found != linesBefore.end() && !found->isEmpty())
                row.lineBefore = found->takeLast();
        }
        // A pack with no copy left in the user's file counts as new too.
        if (pack.isNew || row.lineBefore == 0)
            row.change = ReportRow::Change::New;
        else if (at >= 0 && size_t(at) < added.size() && added[size_t(at)])
            row.change = ReportRow::Change::Moved;
        rows << row;
    }
    return rows;
}

} // namespace kv::scan
