// The replacement table: editing, storing into the application object and restoring from it.
#include "winspeca.h"

#include "app/app.h"
#include "core/replace.h"
#include "core/userio.h"
#include "utilities/dialogs.h"

#include <QLineEdit>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace kv {
namespace {

QTreeWidgetItem* newRow(const replace::Row& row)
{
    auto* item = new QTreeWidgetItem({row.org, row.dest1, row.dest2});
    // Rows can be dragged between rows, never dropped onto one.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled
                   | Qt::ItemNeverHasChildren);
    return item;
}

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

qint16 WinSpecA::FaireTab()
{
    App* app = App::instance();
    if (!app)
        return 0;
    app->TabSpecAorg = {TextFieldOrg->text()};
    app->TabSpecAdest1 = {TextFieldDest1->text()};
    app->TabSpecAdest2 = {TextFieldDest2->text()};
    const QList<replace::Row> rows = rowsOf(ListboxRR);
    for (const replace::Row& row : rows) {
        app->TabSpecAorg << row.org;
        app->TabSpecAdest1 << row.dest1;
        app->TabSpecAdest2 << row.dest2;
    }
    return static_cast<qint16>(rows.size());
}

void WinSpecA::restoreTable()
{
    ListboxRR->clear();
    const App* app = App::instance();
    if (!app)
        return;
    const replace::Restored restored =
        replace::restoreTable({app->TabSpecAorg, app->TabSpecAdest1, app->TabSpecAdest2});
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
        delete selected.constFirst();
        return;
    }
    const int count = ListboxRR->topLevelItemCount();
    if (count == 0) {
        m_dialogs.beep();
        return;
    }
    QTreeWidgetItem* last = ListboxRR->topLevelItem(count - 1);
    if (last->text(0).isEmpty() && last->text(1).isEmpty() && last->text(2).isEmpty())
        delete last;
    else
        m_dialogs.beep();
}

void WinSpecA::PushButtCopiList_Pressed()
{
    const QString text = replace::clipboardText(
        {TextFieldOrg->text(), TextFieldDest1->text(), TextFieldDest2->text()}, rowsOf(ListboxRR), PlatformEol);
    m_dialogs.playSound(Sound::Bip, false);
    PressPapTxt(text);
}

} // namespace kv
