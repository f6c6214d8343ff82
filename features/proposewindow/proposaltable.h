#pragma once

#include "scan/proposal/proposalreport.h"

#include <QList>
#include <QStringList>

class QAbstractTableModel;
class QObject;

namespace kv {

// The proposal's packs as a table: line after and before, tier, change, placed by, pack, evidence.
QAbstractTableModel* proposalTable(QList<scan::ReportRow> rows, QObject* parent);
QStringList proposalTableWidths();
// The column of the pack's line.
inline constexpr int ProposalPackColumn = 5;

} // namespace kv
