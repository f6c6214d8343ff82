// The replacement table: editing, storing into the application object and restoring from it.
#include "winspeca.h"

#include "core/replace/replace.h"
#include "core/text/textpieces.h"
#include "core/userio/userio.h"
#include "utilities/dialogs.h"

#include <QLineEdit>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace kv {
namespace {

// The item has no parent yet: the caller must add it to a list, which then owns it.
QTreeWidgetItem* newRow(const replace::Row& row)
{
    auto* item = new QTreeWidgetItem({row.org, row.dest1, row.dest2});
    // Rows can be dragged between rows, never dropped onto one.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled
                   | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
    return item;
}

// Rows come in the order shown, so dragging a row changes its place in the stored table.
QList<replace::Row> rowsOf(const QTreeWidget* list)
{
    QList<replace::Row> rows;
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* item = list->topLevelItem(r);
        rows.append({item->text(0), item->text(1), item->text(2)});
    }
    return rows;
}

} // namespace

// Entry 0 of each column is its heading and list row r is entry r + 1. The three columns grow
// together, so they keep the same length.
ReplacementTable WinSpecA::currentTable() const
{
    // Cells set by other means than an editor are kept on one line too.
    ReplacementTable table{{oneLine(TextFieldOrg->text())},
                           {oneLine(TextFieldDest1->text())},
                           {oneLine(TextFieldDest2->text())}};
    for (const replace::Row& row : rowsOf(ListboxRR)) {
        table.org << oneLine(row.org);
        table.dest1 << oneLine(row.dest1);
        table.dest2 << oneLine(row.dest2);
    }
    return table;
}

qint16 WinSpecA::FaireTab()
{
    return storeTable(currentTable());
}

// Returns the number of rows without the heading: 3 entries give 2.
qint16 WinSpecA::storeTable(const ReplacementTable& table)
{
    m_state.TabSpecA = table;
    return static_cast<qint16>(table.org.size() - 1);
}

void WinSpecA::restoreTable()
{
    // Without this, each opening of the window would add the stored rows to those still listed.
    ListboxRR->clear();
    const replace::Restored restored = replace::restoreTable(m_state.TabSpecA);
    // A heading that was not restored leaves its field as it is. Event_Opening() calls FairePath()
    // afterwards, which may still replace this one.
    if (restored.orgHeading)
        TextFieldOrg->setText(*restored.orgHeading);
    if (restored.dest1Heading)
        TextFieldDest1->setText(*restored.dest1Heading);
    if (restored.dest2Heading)
        TextFieldDest2->setText(*restored.dest2Heading);
    for (const replace::Row& row : restored.rows)
        ListboxRR->addTopLevelItem(newRow(row));
}

void WinSpecA::PushButtAdd_Pressed()
{
    // The limit holds for this button only; restoreTable() adds its rows without checking it.
    if (ListboxRR->topLevelItemCount() >= MaximumRowsByAdding) {
        m_dialogs.beep();
        return;
    }
    ListboxRR->addTopLevelItem(newRow({}));
}

void WinSpecA::PushButtSupp_Pressed()
{
    const QList<QTreeWidgetItem*> selected = ListboxRR->selectedItems();
    if (!selected.isEmpty()) {
        // One press removes one row even if several are selected. Deleting the item also takes it
        // out of the list.
        delete selected.constFirst();
        return;
    }
    const int count = ListboxRR->topLevelItemCount();
    if (count == 0) {
        m_dialogs.beep();
        return;
    }
    QTreeWidgetItem* last = ListboxRR->topLevelItem(count - 1);
    // With nothing selected, only a wholly empty last row is removed; a row with text must be
    // selected first.
    if (last->text(0).isEmpty() && last->text(1).isEmpty() && last->text(2).isEmpty())
        delete last;
    else
        m_dialogs.beep();
}

// Copies the headings and rows as they stand in the window, without storing them in m_state.
void WinSpecA::PushButtCopiList_Pressed()
{
    const QString text = replace::clipboardText(
        {TextFieldOrg->text(), TextFieldDest1->text(), TextFieldDest2->text()}, rowsOf(ListboxRR),
        PlatformEol);
    m_dialogs.playSound(Sound::Bip, false);
    PressPapTxt(text);
}

} // namespace kv
