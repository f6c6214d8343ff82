/*
 * Builds a modeless report dialog, fills it, and remembers where it stood between openings. The
 * constructor makes the controls empty; showReport then hands a table model to a proxy that stands
 * between it and the view, so sorting and filtering leave the model's own rows alone. A change in
 * the search field or the drop-down list runs filterChanged, which passes both criteria to the
 * proxy and recounts the rows. A holder object creates the dialog on first use, returns the same
 * one afterwards, and notes its geometry when it closes.
 */
#include "reportwindow.h"

#include "core/text/localisation.h"
#include "core/text/textpieces.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv {

// Rows that hold the searched text in any column, and whose chosen column shows the chosen value.
class ReportFilter final : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // The three criteria are stored before the single invalidation, so the rows are tested once
    // against a consistent set. A negative column or an empty value turns off the column test, and
    // an empty text turns off the search.
    void setFilters(const QString& text, int column, const QString& value)
    {
        m_text = text;
        m_column = column;
        m_value = value;
        invalidateRowsFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const QAbstractItemModel* source = sourceModel();
        // The chosen value must equal the whole displayed text, case included, while the search
        // below accepts any part of a cell in any case. A row has to pass both.
        if (m_column >= 0 && !m_value.isEmpty()
            && source->index(row, m_column, parent).data().toString() != m_value)
            return false;
        if (m_text.isEmpty())
            return true;
        for (int column = 0; column < source->columnCount(parent); ++column) {
            if (source->index(row, column, parent)
                    .data()
                    .toString()
                    .contains(m_text, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }

private:
    QString m_text;
    int m_column = -1;
    QString m_value;
};

namespace {

// Tab and Shift+Tab leave the table for the next control, as in the rest of the window; Ctrl+Tab
// still moves from cell to cell.
class ReportTable final : public QTableView
{
public:
    using QTableView::QTableView;

protected:
    // Calling QWidget's version bypasses the one in QAbstractItemView, which would turn Tab into a
    // move to the next cell.
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

} // namespace

// Qt's default Tab order follows the order in which widgets are created, so moving a block here
// also changes the keyboard path through the window.
ReportWindow::ReportWindow(QWidget* parent, const QString& objectName, const QString& title)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setModal(false);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);

    m_summary = new QLabel(this);
    m_summary->setObjectName(u"LabRapportResume"_s);
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_summary);

    m_warningsTitle = new QLabel(Localisation::Txt_ProposerAvertissements(), this);
    layout->addWidget(m_warningsTitle);
    m_warnings = new QPlainTextEdit(this);
    m_warnings->setObjectName(u"TextAreaAvertissements"_s);
    m_warnings->setReadOnly(true);
    m_warnings->setTabChangesFocus(true);
    m_warnings->setAccessibleName(Localisation::Txt_ProposerAvertissements());
    // A few lines at most: the table is the main thing; more warnings scroll.
    m_warnings->setMaximumHeight(m_warnings->fontMetrics().lineSpacing() * 6 + 12);
    m_warningsTitle->setBuddy(m_warnings);
    layout->addWidget(m_warnings);

    auto* filterRow = new QHBoxLayout;
    m_choice = new QComboBox(this);
    m_choice->setObjectName(u"PopMenuFiltre"_s);
    // Stays hidden until setChoiceFilter fills it; filterChanged takes a hidden list to mean that
    // there is no column to filter.
    m_choice->hide();
    auto* filterLabel = new QLabel(Localisation::Txt_RapportFiltre(), this);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(u"TextFieldFiltre"_s);
    m_filter->setClearButtonEnabled(true);
    m_filter->setAccessibleName(Localisation::Txt_RapportFiltre());
    filterLabel->setBuddy(m_filter);
    m_count = new QLabel(this);
    m_count->setObjectName(u"LabRapportNombre"_s);
    filterRow->addWidget(m_choice);
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(m_filter, 1);
    filterRow->addWidget(m_count);
    layout->addLayout(filterRow);

    m_proxy = new ReportFilter(this);
    // Sorting reads the model's sort keys instead of the displayed texts; compared as texts, 10
    // would come before 9.
    m_proxy->setSortRole(SortRole);
    m_table = new ReportTable(this);
    m_table->setObjectName(u"TableRapport"_s);
    m_table->setModel(m_proxy);
    m_table->setSortingEnabled(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    // Rows of one line each, measured once: a table of 20,000 packs opens at once.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().lineSpacing() + 6);
    m_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_table, 1);
    connect(m_filter, &QLineEdit::textChanged, this, &ReportWindow::filterChanged);
    connect(m_choice, &QComboBox::currentIndexChanged, this, &ReportWindow::filterChanged);

    m_buttons = new QDialogButtonBox(this);
    // The reject role sends a click through QDialog::reject, as Escape does, so both ways of
    // closing emit the finished signal that KeptReport::open listens to.
    QPushButton* close =
        m_buttons->addButton(Localisation::Btn_Fermer(), QDialogButtonBox::RejectRole);
    close->setObjectName(u"BtnFermer"_s);
    close->setFocusPolicy(Qt::StrongFocus);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(m_buttons);
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::showReport(const QString& summary, const QStringList& warnings,
                              QAbstractTableModel* model, const QStringList& widest)
{
    m_summary->setText(summary);
    // A new report starts unfiltered: a search of the last one would hide its rows.
    {
        // Without the blocker, clearing the field would run filterChanged on the model about to be
        // replaced.
        const QSignalBlocker blocker(m_filter);
        m_filter->clear();
    }
    m_warningsTitle->setVisible(!warnings.isEmpty());
    m_warnings->setVisible(!warnings.isEmpty());
    m_warnings->setPlainText(warnings.join(u'\n'));
    // The window takes ownership here. Each call needs a newly made model, because the previous
    // one is scheduled for deletion once the proxy has left it.
    model->setParent(this);
    m_proxy->setSourceModel(model);
    if (m_model)
        m_model->deleteLater();
    m_model = model;
    // Each report opens sorted by its first column, whatever heading was clicked in the last one.
    m_table->sortByColumn(0, Qt::AscendingOrder);
    // Wide enough for each heading (and its sort arrow) and for what the column usually holds,
    // measured on texts rather than on the rows, so that 20,000 rows cost nothing here.
    const QFontMetrics metrics = m_table->fontMetrics();
    const QFontMetrics headings = m_table->horizontalHeader()->fontMetrics();
    // `widest` may be shorter than the table; columns past its end keep their width. With a
    // heading of 60 pixels and a sample text of 100, the column gets max(88, 116) = 116 pixels.
    for (int column = 0; column < widest.size() && column < model->columnCount(); ++column) {
        const QString heading = model->headerData(column, Qt::Horizontal).toString();
        m_table->setColumnWidth(column,
                                std::max(headings.horizontalAdvance(heading) + 28,
                                         metrics.horizontalAdvance(widest.at(column)) + 16));
    }
    // The proxy still holds the last search, since the blocked clear did not reach it; this call
    // resets it and counts the new rows.
    filterChanged();
}

void ReportWindow::setSummary(const QString& summary)
{
    m_summary->setText(summary);
}

// Refilling the list puts it back on its first entry, `all`. The signals sent meanwhile find index
// -1 or 0, which select no column, so m_choiceColumn can be set after the items.
void ReportWindow::setChoiceFilter(int column, const QString& all, const QStringList& values)
{
    m_choice->clear();
    m_choice->addItem(all);
    m_choice->addItems(values);
    m_choiceColumn = column;
    m_choice->setAccessibleName(all);
    m_choice->show();
}

QPushButton* ReportWindow::addAction(const QString& text, const QString& objectName)
{
    // The action role neither accepts nor rejects the dialog, so a click leaves it open and the
    // caller connects the button itself.
    QPushButton* button = m_buttons->addButton(text, QDialogButtonBox::ActionRole);
    button->setObjectName(objectName);
    button->setFocusPolicy(Qt::StrongFocus);
    // Qt 6.4 makes the button box the focus proxy of its first button: with two action buttons,
    // Tab from the second went back to the first and never reached "Fermer".
    m_buttons->setFocusProxy(nullptr);
    return button;
}

std::optional<QString> ReportWindow::selectedCell(int column) const
{
    // The table accepts several selected rows; the first one the selection model lists is used,
    // which need not be the topmost.
    const QModelIndexList rows = m_table->selectionModel()->selectedRows(column);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.constFirst().data().toString();
}

void ReportWindow::filterChanged()
{
    // isVisibleTo answers for the list within this dialog, so the test also holds before the
    // dialog itself is shown. Index 0 is the "all" entry.
    const bool choosing = m_choice->isVisibleTo(this) && m_choice->currentIndex() > 0;
    m_proxy->setFilters(m_filter->text(), choosing ? m_choiceColumn : -1,
                        choosing ? m_choice->currentText() : QString());
    const int all = m_model ? m_model->rowCount() : 0;
    m_count->setText(
        FillPlaceholders(Localisation::Txt_RapportNombre(),
                         {QString::number(m_proxy->rowCount()), QString::number(all)}));
}

QRect ReportWindow::placement(const QRect& stored, const QRect& available)
{
    // The whole stored rectangle must fit, so a place partly off the screen is dropped, as is the
    // initial one with zero width and height.
    if (stored.width() > 0 && stored.height() > 0 && available.contains(stored))
        return stored;
    // At the right of the screen, so that the start of the main window's lines stays in sight.
    const QSize size(std::min(980, available.width() * 9 / 10),
                     std::min(700, available.height() * 8 / 10));
    QRect place(QPoint(), size);
    place.moveCenter(available.center());
    place.moveRight(available.right() - std::min(40, available.width() / 20));
    return place;
}

KeptReport::KeptReport(QString objectName, QString title)
    : m_objectName(std::move(objectName)), m_title(std::move(title))
{
}

// Returns the window without showing it. Once it exists, the arguments are ignored and it keeps
// its current geometry; if its parent destroys it, the QPointer becomes null and the next call
// makes another at m_place.
ReportWindow* KeptReport::open(QWidget* parent, QObject* context, const QRect& available)
{
    if (!m_window) {
        m_window = new ReportWindow(parent, m_objectName, m_title);
        m_window->setGeometry(ReportWindow::placement(m_place, available));
        // The lambda holds `this`, so `context` must not outlive this object: Qt drops the link
        // when `context` is destroyed.
        QObject::connect(m_window, &QDialog::finished, context, [this] {
            if (m_window)
                m_place = m_window->geometry();
        });
    }
    return m_window;
}

QRect KeptReport::place() const
{
    // The live geometry comes first, because m_place is not updated until the window is closed.
    return m_window ? m_window->geometry() : m_place;
}

} // namespace kv
