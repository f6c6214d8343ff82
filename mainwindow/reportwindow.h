#pragma once

#include "scan/proposalreport.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSortFilterProxyModel;
class QTableView;

namespace kv {

class ReportTable;

// The report of "Proposer un modèle": what was decided, the warnings, and a table of the packs in
// the proposed order that sorts by any column and filters by a text. It is a window of its own,
// resizable and never taller than the screen, that stays open beside the main window; "Fermer" and
// Escape close it.
class ReportWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportWindow)

public:
    explicit ReportWindow(QWidget* parent);
    ~ReportWindow() override;

    void showReport(const QString& summary, const QStringList& warnings,
                    QList<scan::ReportRow> rows);
    // Its place on a screen whose free area is `available`: `stored` when it fits there, else a
    // size that fits, centred.
    static QRect placement(const QRect& stored, const QRect& available);

private:
    void filterChanged();

    QLabel* m_summary = nullptr;
    QLabel* m_warningsTitle = nullptr;
    QPlainTextEdit* m_warnings = nullptr;
    QLineEdit* m_filter = nullptr;
    QLabel* m_count = nullptr;
    QTableView* m_table = nullptr;
    ReportTable* m_model = nullptr;
    QSortFilterProxyModel* m_proxy = nullptr;
};

} // namespace kv
