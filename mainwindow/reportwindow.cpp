/*
 * Shows a finished report in a modeless dialog: a summary, the warnings if there are any, and a
 * table of packs that can be sorted and filtered. The rows pass from the caller into a table
 * model, and a sort and filter proxy stands between that model and the view, so sorting and
 * filtering leave the stored rows as they are. The constructor builds the controls once around an
 * empty model; each later report replaces the texts and rows in the same controls. Column numbers
 * are shared by the model, the headings and the column widths, so the three must keep one order.
 */
#include "reportwindow.h"

#include "core/text/localisation.h"
#include "core/text/textpieces.h"

#include <QAbstractTableModel>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <limits>

using namespace Qt::StringLiterals;

namespace kv {

// The rows as a table model: what each column shows, and what it sorts by.
class ReportTable final : public QAbstractTableModel
{
public:
    // The order matters beyond the display: headings are looked up by this number, and data()
    // compares with Pack and LineBefore to treat neighbouring columns alike. A new column needs
    // its heading at the same place, and ColumnCount must stay last.
    enum Column { LineAfter, LineBefore, Tier, Change, Placed, Pack, Evidence, ColumnCount };

    explicit ReportTable(QObject* parent) : QAbstractTableModel(parent) {}

    void setRows(QList<scan::ReportRow> rows)
    {
        // The swap happens between the two reset calls so that the proxy and the view drop their
        // indexes into the old rows before reading the new ones.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // In a table model a cell has no children: a valid parent gives 0, and only the invisible
        // root has rows.
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : ColumnCount;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        // The headings come as one text, a line per column; value() gives an empty heading when
        // the text has too few lines.
        return Localisation::Txt_RapportColonnes().split(u'\n').value(section);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const scan::ReportRow& row = m_rows.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return shown(row, index.column());
        case Qt::ToolTipRole:
            // Only Pack and Evidence get a tooltip, which repeats the full cell text, since rows
            // are one line high and do not wrap.
            return index.column() >= Pack ? shown(row, index.column()) : QVariant();
        case Qt::TextAlignmentRole:
            return index.column() <= LineBefore ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                : QVariant();
        // The proxy asks for this role when it compares rows, so the order can differ from what
        // the cells' text would give.
        case SortRole:
            return sortKey(row, index.column());
        default:
            return {};
        }
    }

    static constexpr int SortRole = Qt::UserRole;

private:
    static QVariant shown(const scan::ReportRow& row, int column)
    {
        switch (column) {
        case LineAfter:
            // Zero or less means no line number, and the cell stays empty.
            return row.lineAfter > 0 ? QVariant(qlonglong(row.lineAfter)) : QVariant();
        case LineBefore:
            return row.lineBefore > 0 ? QVariant(qlonglong(row.lineBefore)) : QVariant();
        case Tier:
            return scan::tierName(row.tier);
        case Change:
            // The enum's value picks the line of the localised text, so the text's lines must
            // follow the enum's order; a value past the last line shows an empty cell.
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
    }

    // Numbers sort as numbers (a pack the file lacks after the others), tiers in their order.
    static QVariant sortKey(const scan::ReportRow& row, int column)
    {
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
    }

    QList<scan::ReportRow> m_rows;
};

ReportWindow::ReportWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"WinRapportProposer"_s);
    setWindowTitle(Localisation::Txt_RapportTitre());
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
    m_warnings->setAccessibleName(Localisation::Txt_ProposerAvertissements());
    // A few lines at most: the table is the main thing; more warnings scroll.
    m_warnings->setMaximumHeight(m_warnings->fontMetrics().lineSpacing() * 6 + 12);
    m_warningsTitle->setBuddy(m_warnings);
    layout->addWidget(m_warnings);

    auto* filterRow = new QHBoxLayout;
    auto* filterLabel = new QLabel(Localisation::Txt_RapportFiltre(), this);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(u"TextFieldFiltre"_s);
    m_filter->setClearButtonEnabled(true);
    m_filter->setAccessibleName(Localisation::Txt_RapportFiltre());
    filterLabel->setBuddy(m_filter);
    m_count = new QLabel(this);
    m_count->setObjectName(u"LabRapportNombre"_s);
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(m_filter, 1);
    filterRow->addWidget(m_count);
    layout->addLayout(filterRow);

    m_model = new ReportTable(this);
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    m_proxy->setSortRole(ReportTable::SortRole);
    m_proxy->setFilterKeyColumn(-1);
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_table = new QTableView(this);
    m_table->setObjectName(u"TableRapport"_s);
    m_table->setModel(m_proxy);
    m_table->setSortingEnabled(true);
    // The proxy remembers this order while the table is still empty and applies it to rows that
    // arrive later.
    m_table->sortByColumn(ReportTable::LineAfter, Qt::AscendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    // Rows of one line each, measured once: a table of 20,000 packs opens at once.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().lineSpacing() + 6);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setAccessibleName(Localisation::Txt_ProposerPacks());
    layout->addWidget(m_table, 1);
    connect(m_filter, &QLineEdit::textChanged, this, &ReportWindow::filterChanged);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close =
        buttons->addButton(Localisation::Btn_Fermer(), QDialogButtonBox::RejectRole);
    close->setObjectName(u"BtnFermer"_s);
    // reject() hides the dialog without deleting it, so another report can be put into it.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

ReportWindow::~ReportWindow() = default;

// Fills the window but does not open it. The filter text and the sort order chosen earlier stay in
// force for the new rows.
void ReportWindow::showReport(const QString& summary, const QStringList& warnings,
                              QList<scan::ReportRow> rows)
{
    m_summary->setText(summary);
    m_warningsTitle->setVisible(!warnings.isEmpty());
    m_warnings->setVisible(!warnings.isEmpty());
    m_warnings->setPlainText(warnings.join(u'\n'));
    m_model->setRows(std::move(rows));
    // Wide enough for each heading (and its sort arrow) and for what the column usually holds,
    // measured on texts rather than on the rows, so that 20,000 rows cost nothing here.
    const QFontMetrics metrics = m_table->fontMetrics();
    const QFontMetrics headings = m_table->horizontalHeader()->fontMetrics();
    const QStringList titles = Localisation::Txt_RapportColonnes().split(u'\n');
    const QString widest[] = {u"000000"_s,
                              u"000000"_s,
                              u"superposition d'ortho"_s,
                              Localisation::Txt_RapportChangements().split(u'\n').value(1),
                              Localisation::Txt_RapportPlacements().split(u'\n').value(2),
                              QString(44, u'x')};
    // The texts follow the column order up to Pack; Evidence has none, because the last section
    // stretches over what is left.
    for (int column = 0; column < int(std::size(widest)); ++column)
        m_table->setColumnWidth(column,
                                std::max(headings.horizontalAdvance(titles.value(column)) + 28,
                                         metrics.horizontalAdvance(widest[column]) + 16));
    // Called directly because the filter's text has not changed, so no signal would refresh the
    // count for the new rows.
    filterChanged();
}

void ReportWindow::filterChanged()
{
    // A fixed string matches characters such as "." or "*" literally, and an empty one lets every
    // row through. The count is read afterwards, matching rows first, then the total.
    m_proxy->setFilterFixedString(m_filter->text());
    m_count->setText(FillPlaceholders(
        Localisation::Txt_RapportNombre(),
        {QString::number(m_proxy->rowCount()), QString::number(m_model->rowCount())}));
}

QRect ReportWindow::placement(const QRect& stored, const QRect& available)
{
    // A stored place that is empty or even partly outside the free area is dropped and a new one
    // computed.
    if (stored.width() > 0 && stored.height() > 0 && available.contains(stored))
        return stored;
    // At the right of the screen, so that the start of the main window's lines stays in sight.
    const QSize size(std::min(980, available.width() * 9 / 10),
                     std::min(700, available.height() * 8 / 10));
    QRect place(QPoint(), size);
    place.moveCenter(available.center());
    // Moves sideways only, keeping the size and the vertical centring. On a free area of 800 by
    // 600 at the origin the size is 720 by 480 and the margin 40, so the window spans x from 40 to
    // 759.
    place.moveRight(available.right() - std::min(40, available.width() / 20));
    return place;
}

} // namespace kv
