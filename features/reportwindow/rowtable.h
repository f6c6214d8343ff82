#pragma once

#include "features/reportwindow/reportwindow.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <functional>

namespace kv {

// A table of rows of type Row: its headings, what each cell shows, what it sorts by, which columns
// are numbers (aligned right) and which may hold long texts (with a tooltip), a bit per column.
template <class Row> class RowTable final : public QAbstractTableModel
{
public:
    using Cell = std::function<QVariant(const Row&, int column)>;
    RowTable(QList<Row> rows, QStringList headings, Cell shown, Cell sortKey, int numbers,
             int longTexts, QObject* parent)
        : QAbstractTableModel(parent), m_rows(std::move(rows)), m_headings(std::move(headings)),
          m_shown(std::move(shown)), m_sortKey(std::move(sortKey)), m_numbers(numbers),
          m_longTexts(longTexts)
    {
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_headings.size());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        return m_headings.value(section);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const Row& row = m_rows.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return m_shown(row, index.column());
        case Qt::ToolTipRole:
            return (m_longTexts >> index.column()) & 1 ? m_shown(row, index.column()) : QVariant();
        case Qt::TextAlignmentRole:
            return (m_numbers >> index.column()) & 1 ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                     : QVariant();
        case ReportWindow::SortRole:
            return m_sortKey(row, index.column());
        default:
            return {};
        }
    }

private:
    QList<Row> m_rows;
    QStringList m_headings;
    Cell m_shown;
    Cell m_sortKey;
    int m_numbers;   // a bit per column
    int m_longTexts; // a bit per column
};

} // namespace kv
