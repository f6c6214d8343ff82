/*
 * Checks the reading of airports from apt.dat text, first through AptDatScanner in memory and then
 * through scanAptDat on real files. A scanner is fed any number of pieces and gives its airports
 * once finish is called; how the pieces are cut must not change the result. The cases cover which
 * rows name an airport, how its tile is chosen, lines that are too long, and the byte limit on a
 * file.
 */
#include "scan/formats/aptdat.h"
#include "support/fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv::scan;

namespace {

QList<QByteArray> idsOf(const QList<Airport>& airports)
{
    QList<QByteArray> ids;
    for (const Airport& a : airports)
        ids << a.id;
    return ids;
}

TEST(AptDatScanner, findsLandSeaAndHeliportRowsByTheirHeaderIds)
{
    // An airport row starts with exactly 1, 16 or 17, and its ID is the fifth field. Rows starting
    // with 10, 100 or 1000 must not match on their first digit, and a row with only four fields
    // gives nothing.
    const struct
    {
        const char* name;
        QByteArray text;
        QList<QByteArray> ids;
    } cases[] = {
        {"header and 99 only", "I\n1200 Version\n\n99\n", {}},
        {"the three kinds",
         "I\n1200\n1 433 1 0 LFPG Paris\n16 0 0 0 SEA1 Lac\n17 50 0 0 H1 Helipad\n99\n",
         {"LFPG", "SEA1", "H1"}},
        {"CR LF and tabs", "A\r\n1100\r\n1\t100\t0\t0\tKSEA\tSeattle\r\n99\r\n", {"KSEA"}},
        {"CR alone, as old Mac files end lines",
         "A\r1100\r1 100 0 0 KSEA Seattle\r16 0 0 0 SEA2 Lac\r99\r",
         {"KSEA", "SEA2"}},
        {"rows after 99 are not read", "I\n1200\n1 0 0 0 AAAA x\n99\n1 0 0 0 BBBB y\n", {"AAAA"}},
        {"other rows that begin alike", "I\n1200\n100 30 1 0\n1000 x\n10 0 0 0 NOPE\n99\n", {}},
        {"a row too short for an ID", "I\n1200\n1 0 0\n99\n", {}},
        {"a name that is not UTF-8",
         "I\n1200\n1 0 0 0 LFBO Toulouse-Blagnac \xE9t\xE9\n99\n",
         {"LFBO"}},
    };
    for (const auto& c : cases) {
        AptDatScanner whole;
        whole.feed(c.text);
        EXPECT_EQ(idsOf(whole.finish()), c.ids) << c.name;
        // Fed byte by byte, the lines cut anywhere: the same.
        AptDatScanner pieces;
        // One byte at a time also splits each CR LF pair between two feeds, which must not change
        // the IDs found.
        for (const char byte : c.text)
            pieces.feed(QByteArrayView(&byte, 1));
        EXPECT_EQ(idsOf(pieces.finish()), c.ids) << c.name;
    }
}

TEST(AptDatScanner, placesEachAirportByItsDatumElseItsFirstRunwayOrHelipad)
{
    AptDatScanner scanner;
    // Tiles are rounded down, not towards zero. The first airport's datum 49.009722, 2.547778
    // gives 49, 2. The second has only a runway, whose first end at -33.94, 151.17 gives -34, 151.
    // The third takes its helipad at 47.5, -122.3, which gives 47, -123. The last has no position,
    // so it is kept without a tile.
    scanner.feed("I\n1200\n"
                 "1 392 1 0 LFPG Paris\n1302 icao_code LFPG\n1302 datum_lat 49.009722\n"
                 "1302 datum_lon 2.547778\n"
                 "1 10 0 0 XA1 Somewhere\n"
                 "100 45.72 2 0 0.25 1 3 0 09 -33.94 151.17 0 0 1 0 0 0 27 -33.95 151.19\n"
                 "17 50 0 0 H2 Helipad\n102 H1 47.5 -122.3 0 30 30 1 0 0 0.25 0\n"
                 "1 0 0 0 NOWHERE x\n"
                 "99\n");
    const QList<Airport> airports = scanner.finish();
    ASSERT_EQ(airports.size(), 4);
    EXPECT_EQ(airports.at(0).icao, "LFPG");
    EXPECT_EQ(airports.at(0).tile, (Tile{49, 2}));
    EXPECT_EQ(airports.at(0).tile->name(), u"+49+002"_s);
    EXPECT_EQ(airports.at(1).tile, (Tile{-34, 151}));
    EXPECT_EQ(airports.at(1).tile->name(), u"-34+151"_s);
    EXPECT_EQ(airports.at(2).tile, (Tile{47, -123}));
    EXPECT_FALSE(airports.at(3).tile);
}

TEST(AptDatScanner, aLineWithoutEndIsSkippedWholeAndTheScanGoesOn)
{
    AptDatScanner scanner;
    scanner.feed("I\n1200\n1 0 0 0 ");
    // The row began as a valid airport, but it passes MaxLine before its end arrives with the next
    // feed. The whole line is dropped, and the row after it is read as usual.
    scanner.feed(QByteArray(AptDatScanner::MaxLine + 10, 'x'));
    scanner.feed("\n1 0 0 0 AFTER x\n99\n");
    EXPECT_EQ(idsOf(scanner.finish()), QList<QByteArray>{"AFTER"});
}

TEST(ScanAptDat, readsNoMoreThanItsLimit)
{
    QTemporaryDir dir;
    QByteArray text = "I\n1200\n1 0 0 0 FIRST x\n";
    // FIRST ends at byte 23 and these blank lines push LATE to byte 4119, so a limit of 1024 falls
    // between the two. A cut read keeps what it found and says so in its note.
    text += QByteArray(4096, '\n');
    text += "1 0 0 0 LATE x\n99\n";
    kv::test::writeFile(dir.filePath(u"apt.dat"_s), text);
    const AptDatRead whole = scanAptDat(dir.filePath(u"apt.dat"_s));
    EXPECT_EQ(idsOf(whole.airports), (QList<QByteArray>{"FIRST", "LATE"}));
    EXPECT_TRUE(whole.note.isEmpty());
    const AptDatRead cut = scanAptDat(dir.filePath(u"apt.dat"_s), 1024);
    EXPECT_EQ(idsOf(cut.airports), QList<QByteArray>{"FIRST"});
    EXPECT_FALSE(cut.note.isEmpty());
    EXPECT_FALSE(scanAptDat(dir.filePath(u"none.dat"_s)).note.isEmpty());
}

} // namespace
