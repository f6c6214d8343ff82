/*
 * Shows a plan as a table with notes and a check box, and turns the user's edits into signals
 * without changing the plan itself. showPlan() refills the controls from a plan and may be called
 * again after each change; itemChanged() translates an edited cell into a skip or rename request
 * that carries the row number. Because filling the controls would look like user edits, showPlan()
 * silences them meanwhile. m_names, rebuilt with the rows, holds the names against which an edit
 * is compared.
 */
#include "installwindow.h"

#include "core/text/localisation.h"
#include "core/text/scenerytext.h"
#include "core/text/textpieces.h"
#include "features/installwindow/installtable.h"
#include "scan/packplan/installplan.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv {
namespace {

// A column is never wider than this at first: the place and the source say long things, which
// their cells' tips hold whole.
constexpr int WidestColumn = 260;

// Conflicts and refusals stand out from the packs that go in.
const QColor ConflictColour(0xB0, 0x50, 0x00);
const QColor RefusedColour(0xB0, 0x10, 0x10);

// Selectable by mouse, so that a path or name in the text can be copied.
QLabel* wrappedLabel(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QTableWidgetItem* cellOf(const InstallRow& row, int column)
{
    auto* item = new QTableWidgetItem(row.cells.at(column));
    // The whole text of a cell cut short, then what more there is to say of the pack.
    const QString& text = row.cells.at(column);
    // With either part empty the plain concatenation gives the other alone, so the check cell,
    // which has no text, shows just the pack's tip.
    item->setToolTip(text.isEmpty() || row.tip.isEmpty() ? text + row.tip
                                                         : text + u"\n\n"_s + row.tip);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (column == InstallCheckColumn) {
        item->setCheckState(row.checked ? Qt::Checked : Qt::Unchecked);
        // The cell has no text of its own, so a screen reader needs this one.
        item->setData(Qt::AccessibleTextRole, Localisation::Txt_InstallerBouton());
        // Without ItemIsEnabled the box is greyed and cannot be toggled; the row can still be
        // selected through its other cells.
        flags = row.checkable ? flags | Qt::ItemIsUserCheckable : Qt::ItemIsSelectable;
    } else if (column == InstallNameColumn && row.renamable) {
        flags |= Qt::ItemIsEditable;
    } else if (column == InstallActionColumn && !row.checkable) {
        item->setForeground(row.conflict ? ConflictColour : RefusedColour);
    }
    item->setFlags(flags);
    return item;
}

} // namespace

InstallWindow::InstallWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"WinInstall"_s);
    setWindowTitle(Localisation::Txt_InstallerTitre());
    setWindowModality(Qt::WindowModal);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);

    m_summary = wrappedLabel(this, u"LabInstallResume"_s);
    layout->addWidget(m_summary);
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(u"TextAreaInstallNotes"_s);
    m_notes->setReadOnly(true);
    m_notes->setTabChangesFocus(true);
    m_notes->setAccessibleName(Localisation::Txt_ProposerAvertissements());
    // About five lines of notes are visible and the rest scrolls, which leaves the height to the
    // table.
    m_notes->setMaximumHeight(m_notes->fontMetrics().lineSpacing() * 5 + 12);
    layout->addWidget(m_notes);

    m_table = new QTableWidget(0, InstallColumnCount, this);
    m_table->setObjectName(u"TableInstall"_s);
    // The translated text holds one title per line, in the order of InstallColumn; a title added
    // or moved there must follow the enum.
    m_table->setHorizontalHeaderLabels(Localisation::Txt_InstallerColonnes().split(u'\n'));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_table->setWordWrap(false);
    // Tab leaves the table for the next control instead of walking through its cells.
    m_table->setTabKeyNavigation(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setAccessibleName(Localisation::Txt_InstallerTitre());
    layout->addWidget(m_table, 1);
    // This signal also fires when code changes an item, hence the blockers wherever this class
    // writes to a filled table.
    connect(m_table, &QTableWidget::itemChanged, this, &InstallWindow::itemChanged);

    auto* neededRow = new QHBoxLayout;
    m_enableNeeded = new QCheckBox(Localisation::Txt_VerifActiver(), this);
    m_enableNeeded->setObjectName(u"CaseActiverBibliotheques"_s);
    m_enableNeeded->setChecked(true);
    m_needed = new QLabel(this);
    m_needed->setObjectName(u"LabBibliothequesNecessaires"_s);
    m_needed->setTextInteractionFlags(Qt::TextSelectableByMouse);
    neededRow->addWidget(m_enableNeeded);
    neededRow->addWidget(m_needed, 1);
    layout->addLayout(neededRow);
    // Connected after the initial setChecked(), so building the window emits no request.
    connect(m_enableNeeded, &QCheckBox::toggled, this, &InstallWindow::enableNeededAsked);

    m_explanation = wrappedLabel(this, u"LabInstallExplication"_s);
    m_explanation->setText(Localisation::Txt_InstallerExplication());
    layout->addWidget(m_explanation);

    auto* buttons = new QDialogButtonBox(this);
    // ActionRole neither accepts nor closes the dialog: a click only emits installAsked(), and the
    // receiver decides what follows.
    m_install =
        buttons->addButton(Localisation::Txt_InstallerBouton(), QDialogButtonBox::ActionRole);
    m_install->setObjectName(u"BtnInstaller"_s);
    m_cancel = buttons->addButton(Localisation::Btn_Annuler(), QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(u"BtnAnnulerInstall"_s);
    // Return ends a rename in the table; it never starts the install.
    for (QPushButton* button : {m_install, m_cancel})
        button->setAutoDefault(false);
    connect(m_install, &QPushButton::clicked, this, &InstallWindow::installAsked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

InstallWindow::~InstallWindow() = default;

// The size is capped by the screen: a free area of 1920 x 1080 gives 1180 x 520, one of 1000 x 600
// gives 900 x 480.
QRect InstallWindow::placement(const QRect& over, const QRect& available)
{
    QRect place(QPoint(), QSize(std::min(1180, available.width() * 9 / 10),
                                std::min(520, available.height() * 8 / 10)));
    place.moveCenter(over.center());
    // Inside the screen, its left edge first.
    place.moveRight(std::min(place.right(), available.right()));
    // Left and top are corrected last, so they win if both sides cannot hold. On a 1000 wide
    // screen starting at 0, a 900 wide window centred too far right ends with its left edge at
    // 100.
    place.moveBottom(std::min(place.bottom(), available.bottom()));
    place.moveLeft(std::max(place.left(), available.left()));
    place.moveTop(std::max(place.top(), available.top()));
    return place;
}

void InstallWindow::showPlan(const InstallPlan& plan, const QStringList& notes,
                             const QString& replacedPacks)
{
    m_summary->setText(installSummary(plan));
    m_notes->setPlainText(notes.join(u'\n'));
    m_notes->setVisible(!notes.isEmpty());

    const QList<InstallRow> rows = installRows(plan, replacedPacks);
    {
        // Setting items emits itemChanged, which would send a skip or rename request for the rows
        // being filled and so ask for a new plan from within the display of this one.
        const QSignalBlocker quiet(m_table);
        m_table->setRowCount(int(rows.size()));
        m_names.clear();
        for (int r = 0; r < rows.size(); ++r) {
            for (int column = 0; column < InstallColumnCount; ++column)
                m_table->setItem(r, column, cellOf(rows.at(r), column));
            m_names << rows.at(r).cells.at(InstallNameColumn);
        }
    }
    fitColumns();

    QStringList needed;
    // The plan holds whole scenery lines; only their folder names are shown.
    for (const QString& line : plan.needed)
        needed << folderNameOf(line).toString();
    {
        const QSignalBlocker quiet(m_enableNeeded);
        // The box follows the plan, and blocking its signal keeps this from coming back as a
        // user's choice.
        m_enableNeeded->setChecked(plan.neededEnabled);
    }
    m_enableNeeded->setVisible(!plan.needed.isEmpty());
    m_needed->setVisible(!plan.needed.isEmpty());
    m_needed->setText(
        FillPlaceholders(Localisation::Txt_InstallerBesoin(), {needed.join(u", "_s)}));
    m_enableNeeded->setToolTip(m_needed->text());
    // With every pack skipped, refused or in conflict there is nothing to install.
    m_install->setEnabled(plan.installing() > 0);
}

// Handles the check and name columns and ignores the others. Each emit is the last use of the
// item, since a receiver that calls showPlan() at once replaces, and so deletes, the items of the
// table.
void InstallWindow::itemChanged(QTableWidgetItem* item)
{
    const int row = item->row();
    // An item outside the table reports row -1, and a row without a recorded name has nothing to
    // compare with.
    if (row < 0 || row >= m_names.size())
        return;
    if (item->column() == InstallCheckColumn) {
        Q_EMIT skipAsked(row, item->checkState() != Qt::Checked);
        return;
    }
    if (item->column() != InstallNameColumn)
        return;
    const QString name = item->text().trimmed();
    // An emptied name, or one differing only by outer spaces, is put back as shown: " Alps " typed
    // over "Alps" becomes "Alps" again and asks nothing. The blocker keeps setText() from calling
    // this method again.
    if (name.isEmpty() || name == m_names.at(row)) {
        const QSignalBlocker quiet(m_table);
        item->setText(m_names.at(row));
        return;
    }
    // m_names keeps the former name until showPlan() brings the new plan.
    Q_EMIT renameAsked(row, name);
}

// Fits each column to its contents, then caps it: 400 pixels become 260, while 90 stay 90. The
// last column is left out because it stretches over the remaining width.
void InstallWindow::fitColumns()
{
    m_table->resizeColumnsToContents();
    for (int column = 0; column < InstallColumnCount - 1; ++column)
        m_table->setColumnWidth(column, std::min(m_table->columnWidth(column), WidestColumn));
}

} // namespace kv
