#include "scan/proposal/proposalreport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv::scan;

namespace {

TEST(ReportRows, eachPackWithItsLinesBeforeAndAfterAndWhetherTheDiffMovesIt)
{
    const QString a = u"SCENERY_PACK Custom Scenery/A/"_s;
    const QString b = u"SCENERY_PACK Custom Scenery/B/"_s;
    const QString c = u"SCENERY_PACK_DISABLED Custom Scenery/C/"_s;
    const QString n = u"SCENERY_PACK Custom Scenery/New/"_s;
    // The user's file, CR LF and all: A, B, C; the proposal: C, New, A, B.
    const QString ini =
        u"I\r\n1000 Version\r\nSCENERY\r\n\r\n"_s + a + u"\r\n"_s + b + u"\r\n"_s + c + u"\r\n"_s;
    Proposal proposal;
    proposal.model =
        u"I\n1000 Version\nSCENERY\n\n"_s + c + u'\n' + n + u'\n' + a + u'\n' + b + u'\n';
    proposal.packs = {{c, Tier::Airport, u"apt.dat : LFPG"_s, false, Placement::Model},
                      {n, Tier::Overlay, u"DSF"_s, true, Placement::Tier},
                      {a, Tier::Library, u"library.txt"_s, false, Placement::Tier},
                      {b, Tier::Unknown, QString(), false, Placement::Kept}};
    const QList<ReportRow> rows = reportRows(ini, proposal);
    ASSERT_EQ(rows.size(), 4);
    struct Expected
    {
        qsizetype after;
        qsizetype before;
        ReportRow::Change change;
    };
    const Expected expected[] = {{5, 7, ReportRow::Change::Moved},
                                 {6, 0, ReportRow::Change::New},
                                 {7, 5, ReportRow::Change::None},
                                 {8, 6, ReportRow::Change::None}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].lineAfter, expected[i].after);
        EXPECT_EQ(rows[i].lineBefore, expected[i].before);
        EXPECT_EQ(rows[i].change, expected[i].change);
        EXPECT_EQ(rows[i].line, proposal.packs[i].line);
        EXPECT_EQ(rows[i].tier, proposal.packs[i].tier);
        EXPECT_EQ(rows[i].placed, proposal.packs[i].placed);
        EXPECT_EQ(rows[i].evidence, proposal.packs[i].evidence);
    }
}

TEST(ReportRows, aLineWrittenTwiceIsMatchedToItsCopiesInOrder)
{
    const QString a = u"SCENERY_PACK Custom Scenery/A/"_s;
    const QString b = u"SCENERY_PACK Custom Scenery/B/"_s;
    Proposal proposal;
    proposal.model = u"I\n1000 Version\nSCENERY\n\n"_s + b + u'\n' + a + u'\n' + a + u'\n';
    proposal.packs = {{b, Tier::Library, QString(), false, Placement::Tier},
                      {a, Tier::Library, QString(), false, Placement::Tier},
                      {a, Tier::Library, QString(), false, Placement::Tier}};
    const QList<ReportRow> rows =
        reportRows(u"I\n1000 Version\nSCENERY\n\n"_s + a + u'\n' + a + u'\n' + b + u'\n', proposal);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].lineBefore, 5);
    EXPECT_EQ(rows[2].lineBefore, 6);
    EXPECT_EQ(rows[2].lineAfter, 7);
}

} // namespace
