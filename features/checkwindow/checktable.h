#pragma once

#include <QStringList>

class QAbstractTableModel;
class QObject;

namespace kv {

namespace scan {
struct LibraryCheck;
}

// The library check as a table: a row per pack and thing to do, with its status, count, the entry
// to enable and a few example paths.
QAbstractTableModel* checkTable(const scan::LibraryCheck& check, QObject* parent);
QStringList checkTableWidths();
// The column of the pack's folder name.
inline constexpr int CheckPackColumn = 0;

} // namespace kv
