#pragma once

#include "scan/proposal/proposal.h"

#include <QList>
#include <QString>

namespace kv::scan {

// One pack of a proposal as its report's table shows it.
struct ReportRow
{
    enum class Change { None, Moved, New };

    qsizetype lineAfter = 0;  // its line in the proposed model, from 1
    qsizetype lineBefore = 0; // its line in the user's file, from 1; 0 for a folder the file lacks
    Tier tier = Tier::Unknown;
    Placement placed = Placement::Tier;
    // Moved: the comparison of the user's file with the model shows its line removed and added, as
    // the "Différences" view does once the model is run.
    Change change = Change::None;
    QString line;
    QString evidence;
};

// The rows, in the proposed order, of the proposal made from `iniText`.
QList<ReportRow> reportRows(const QString& iniText, const Proposal& proposal);

} // namespace kv::scan
