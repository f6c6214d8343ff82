#pragma once

#include <QDialog>

#include <QPointer>
#include <QRect>
#include <optional>

class QAbstractTableModel;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace kv {

class ReportFilter;

// A report of the program as a window of its own: what was decided, the warnings, and a table that
// sorts by any column and filters by a text (and, when given, by the values of one column). It is
// resizable, never taller than the screen, and stays open beside the main window; "Fermer" and
// Escape close it. Tab and Shift+Tab go from control to control (Ctrl+Tab moves inside the table).
class ReportWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportWindow)

public:
    ReportWindow(QWidget* parent, const QString& objectName, const QString& title);
    ~ReportWindow() override;

    // The role the tables give their sort keys in (numbers as numbers, tiers in their order).
    static constexpr int SortRole = Qt::UserRole;

    // `model` becomes the window's; each column is made wide enough for its heading and for
    // the text of `widest` at the same index.
    void showReport(const QString& summary, const QStringList& warnings, QAbstractTableModel* model,
                    const QStringList& widest);
    // The text above the warnings, changed without touching the table.
    void setSummary(const QString& summary);
    // A choice of the values of `column` to show, "all" first.
    void setChoiceFilter(int column, const QString& all, const QStringList& values);
    // A button beside "Fermer".
    QPushButton* addAction(const QString& text, const QString& objectName);
    // The text of `column` in the row selected, when one is.
    std::optional<QString> selectedCell(int column) const;

    // Its place on a screen whose free area is `available`: `stored` when it fits there, else a
    // size that fits, at the right of the screen.
    static QRect placement(const QRect& stored, const QRect& available);

private:
    void filterChanged();

    QLabel* m_summary = nullptr;
    QLabel* m_warningsTitle = nullptr;
    QPlainTextEdit* m_warnings = nullptr;
    QComboBox* m_choice = nullptr;
    int m_choiceColumn = -1; // the column whose values m_choice offers
    QLineEdit* m_filter = nullptr;
    QLabel* m_count = nullptr;
    QTableView* m_table = nullptr;
    QAbstractTableModel* m_model = nullptr;
    ReportFilter* m_proxy = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

// A report window made on first use and kept, and its place, which follows the window once it is
// closed and is kept in the preferences.
class KeptReport final
{
public:
    KeptReport(QString objectName, QString title);
    Q_DISABLE_COPY_MOVE(KeptReport)

    // The window, made beside `parent` at the kept place (fitted to `available`) when there is none
    // yet; `context` carries the link that keeps the place.
    ReportWindow* open(QWidget* parent, QObject* context, const QRect& available);
    // The window once made, else nothing.
    ReportWindow* window() const { return m_window; }
    // Where the window is, or was last.
    QRect place() const;
    void setPlace(const QRect& place) { m_place = place; }

private:
    QString m_objectName;
    QString m_title;
    QPointer<ReportWindow> m_window;
    QRect m_place{-1, -1, 0, 0};
};

} // namespace kv
