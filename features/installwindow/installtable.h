#pragma once
// What the plan window shows of a plan, and what is said after the install, as plain functions of
// the plan: the window only puts them in its controls.

#include "scan/packplan/installplan.h"
#include "scan/packplan/installrun.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

// The columns of the plan's table, in the order of Txt_InstallerColonnes.
enum InstallColumn : int {
    InstallCheckColumn,
    InstallNameColumn,
    InstallTierColumn,
    InstallSizeColumn,
    InstallActionColumn,
    InstallPlaceColumn,
    InstallFindingsColumn,
    InstallSourceColumn,
    InstallColumnCount,
};

// One pack of the plan as its row shows it.
struct InstallRow
{
    QStringList cells;      // by InstallColumn; the check column's is ""
    QString tip;            // more on the pack: why, the folder replaced, the findings' examples
    bool checked = false;   // it is installed
    bool checkable = false; // the user may skip it or take it back (new packs and updates)
    bool renamable = false; // every pack but a refused one may get another folder name
    bool conflict = false;
};

QList<InstallRow> installRows(const InstallPlan& plan, const QString& replacedPacks);

// The lines above the table: what gives no pack and the archives not opened, the leftovers of an
// interrupted install removed from "Custom Scenery", the plan's warnings.
QStringList installNotes(const IncomingSet& incoming, const InstallPlan& plan,
                         const QStringList& removed);
QString installSummary(const InstallPlan& plan);

// What the install did, for the message after it.
QString installOutcome(const InstallPlan& plan, const InstallRun& run);

} // namespace kv
