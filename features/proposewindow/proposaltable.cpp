/*
 * Turns the rows of a proposal report into a table model, with one function for the text of a cell
 * and another for the value it sorts by. The local enum fixes the column order, which the
 * localised headings and the sample texts for the widths must follow. The samples cover the
 * columns up to the pack's line.
 */
#include "proposaltable.h"

#include "core/text/localisation.h"
#include "features/reportwindow/rowtable.h"
#include "scan/proposal/tierorder.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace kv {

QAbstractTableModel* proposalTable(QList<scan::ReportRow> rows, QObject* parent)
{
    enum Column { LineAfter, LineBefore, Tier, Change, Placed, Pack, Evidence };
    // ProposeWindow reads the selected pack through ProposalPackColumn, so moving the column must
    // fail to compile.
    static_assert(Pack == ProposalPackColumn);
    using Row = scan::ReportRow;
    const auto shown = [](const Row& row, int column) -> QVariant {
        switch (column) {
        case LineAfter:
            return row.lineAfter > 0 ? QVariant(qlonglong(row.lineAfter)) : QVariant();
        case LineBefore:
            return row.lineBefore > 0 ? QVariant(qlonglong(row.lineBefore)) : QVariant();
        case Tier:
            return scan::tierName(row.tier);
        case Change:
            return Localisation::Txt_RapportChangements().split(u'\n').value(int(row.change));
        case Placed:
            return Localisation::Txt_RapportPlacements().split(u'\n').value(int(row.placed));
        case Pack:
            return row.line;
        case Evidence:
            return row.evidence;
        default:
            return {};
        }
    };
    // Numbers sort as numbers (a pack the file lacks after the others), tiers in their order.
    const auto sortKey = [shown](const Row& row, int column) -> QVariant {
        switch (column) {
        case LineAfter:
            return qlonglong(row.lineAfter);
        case LineBefore:
            return row.lineBefore > 0 ? qlonglong(row.lineBefore)
                                      : std::numeric_limits<qlonglong>::max();
        case Tier:
            return int(row.tier);
        case Change:
            return int(row.change);
        case Placed:
            return int(row.placed);
        default:
            return shown(row, column);
        }
    };
    // In the masks bit n is column n: 0b11 is the two line numbers, the other Pack and Evidence.
    return new RowTable<Row>(std::move(rows), Localisation::Txt_RapportColonnes().split(u'\n'),
                             shown, sortKey, 0b11, 1 << Pack | 1 << Evidence, parent);
}

QStringList proposalTableWidths()
{
    return {u"000000"_s,
            u"000000"_s,
            u"superposition d'ortho"_s,
            Localisation::Txt_RapportChangements().split(u'\n').value(1),
            Localisation::Txt_RapportPlacements().split(u'\n').value(2),
            QString(44, u'x')};
}

} // namespace kv
