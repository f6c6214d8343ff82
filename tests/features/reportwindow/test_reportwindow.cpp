/*
 * Checks the report window with synthetic rows and with plain rectangle arithmetic. manyRows
 * builds the rows, proposalTable turns them into the table handed to showReport, and
 * ReportWindow::placement picks the geometry before the window is shown. The test then inspects
 * the exposed window, its scroll bar and its sorting, and calls placement again directly with kept
 * rectangles that do and do not fit.
 */
#include "features/proposewindow/proposaltable.h"
#include "features/reportwindow/reportwindow.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

QList<scan::ReportRow> manyRows(int count)
{
    QList<scan::ReportRow> rows;
    for (int i = 0; i < count; ++i) {
        scan::ReportRow row;
        row.lineAfter = 4 + i;
        row.lineBefore = count + 3 - i;
        row.tier = scan::Tier::Overlay;
        row.change = scan::ReportRow::Change::Moved;
        row.line = u"SCENERY_PACK Custom Scenery/Pack %1/"_s.arg(i);
        row.evidence = u"DSF : sim/overlay 1"_s;
        rows << row;
    }
    return rows;
}

TEST(ReportWindow, fourThousandPacksFitA1024PixelScreenAndScroll)
{
    const QRect screen(0, 0, 1280, 1024);
    ReportWindow report(nullptr, u"WinRapportProposer"_s, u"Modèle proposé"_s);
    report.showReport(u"Un modèle est proposé pour 4000 packs."_s,
                      {u"Avertissement 1"_s, u"Avertissement 2"_s},
                      proposalTable(manyRows(4000), nullptr), proposalTableWidths());
    report.setGeometry(ReportWindow::placement({}, screen));
    report.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&report));
    EXPECT_TRUE(screen.contains(report.geometry()));
    EXPECT_LE(report.frameGeometry().height(), screen.height());
    auto* table = report.findChild<QTableView*>(u"TableRapport"_s);
    EXPECT_EQ(table->model()->rowCount(), 4000);
    EXPECT_GT(table->verticalScrollBar()->maximum(), 0) << "the table scrolls";
    EXPECT_TRUE(report.findChild<QPushButton*>(u"BtnFermer"_s)->isVisible());

    // Line numbers sort as numbers: line 10 after line 9.
    table->sortByColumn(1, Qt::AscendingOrder);
    // The smallest number is 4, so row 6 must hold 4 + 6 = 10. Sorted as text, "10" would come
    // before "4" and both checks would fail.
    EXPECT_EQ(table->model()->index(0, 1).data().toString(), u"4"_s);
    EXPECT_EQ(table->model()->index(6, 1).data().toString(), u"10"_s);

    // A kept place is used when it fits the screen, else the window is fitted to it.
    const QRect kept(100, 80, 700, 500);
    EXPECT_EQ(ReportWindow::placement(kept, screen), kept);
    const QRect tooTall = ReportWindow::placement(QRect(0, 0, 900, 32767), screen);
    EXPECT_TRUE(screen.contains(tooTall));
    EXPECT_TRUE(screen.contains(ReportWindow::placement(QRect(2000, 0, 700, 500), screen)));
}

} // namespace
