/*
 * Turns the result of a library check into the rows and columns of the report. Findings are
 * grouped per pack, each group becomes one row, and two functions give a cell's displayed value
 * and its sort key. The finished model holds its own rows and no reference to the check, which may
 * be destroyed afterwards.
 */
#include "checktable.h"

#include "core/text/localisation.h"
#include "features/reportwindow/rowtable.h"
#include "scan/libcheck/findings.h"
#include "scan/libcheck/libcheck.h"

using namespace Qt::StringLiterals;

namespace kv {
namespace {

// How many paths of a group its row names.
constexpr qsizetype ShownPaths = 3;

} // namespace

QAbstractTableModel* checkTable(const scan::LibraryCheck& check, QObject* parent)
{
    enum Column { Pack, Action, Status, Count, Entry, Examples };
    // The map button reads the pack's name from CheckPackColumn, so Pack must keep that position.
    static_assert(Pack == CheckPackColumn);
    // The pack's name (its line is in the file and in the command line's text), one group of it.
    using Row = std::pair<QString, scan::FindingGroup>;
    QList<Row> rows;
    for (const scan::PackCheck& pack : check.packs) {
        for (scan::FindingGroup& group : scan::groupedFindings(check, pack, ShownPaths))
            rows.append({pack.name, std::move(group)});
    }
    const auto shown = [](const Row& row, int column) -> QVariant {
        const scan::FindingGroup& group = row.second;
        switch (column) {
        case Pack:
            return row.first;
        case Action:
            return group.action();
        case Status:
            return scan::refStatusName(group.status);
        case Count:
            return qlonglong(group.count);
        case Entry:
            return group.entry;
        case Examples:
            return group.examples(ShownPaths);
        default:
            return {};
        }
    };
    // Status sorts by enum value, not by its translated name.
    const auto sortKey = [shown](const Row& row, int column) -> QVariant {
        if (column == Status)
            return int(row.second.status);
        // The remedy's number leads the key: rows are ordered by remedy first, then by text within
        // one remedy.
        if (column == Action)
            return QString::number(int(row.second.remedy)) + row.second.action();
        return shown(row, column);
    };
    return new RowTable<Row>(std::move(rows), Localisation::Txt_VerifColonnes().split(u'\n'), shown,
                             sortKey, 1 << Count, 1 << Action | 1 << Entry | 1 << Examples, parent);
}

QStringList checkTableWidths()
{
    // Sample texts in column order from Pack to Entry; Examples has none.
    return {QString(20, u'x'), u"Installer la bibliothèque « 3D People Library »"_s,
            u"bibliothèque désactivée"_s, u"00000"_s, QString(30, u'x')};
}

} // namespace kv
