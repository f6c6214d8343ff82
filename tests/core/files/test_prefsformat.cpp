/*
 * Checks how preferences become text and come back, and where a stored window is put. `write`
 * makes one line per key, with the separator between key and value and the line ending the caller
 * asks for. `read` takes lines already split and lays them over a base, so a key that is missing
 * keeps the base's value. Odd input is read leniently instead of failing, and `write` takes line
 * breaks out of paths and cells so that one value stays on one line. `lenientInt16` and
 * `placement` are tested on their own, with tables of cases.
 */
#include "core/files/prefsformat.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv::prefs;

namespace {

Settings sample()
{
    Settings s;
    s.window = QRect(30, 60, 1220, 780);
    s.sourceModel = 1;
    s.sourceFilePath = u"D:\\Models\\m.ini"_s;
    s.sourceUrl = u"https://example.org/scenery_packs_Model01.ini"_s;
    s.archiveOldFile = true;
    s.archiveFolderPath = u"D:\\Backup"_s;
    s.sceneryPackPath = u"D:\\X-Plane 12\\Custom Scenery\\scenery_packs.ini"_s;
    s.wspecAheight = 420;
    s.pathSpecA = u"D:\\notes.txt"_s;
    s.tabSpecA.org = {u"notes.txt"_s, u"colour"_s};
    s.tabSpecA.dest1 = {u"notes-uk.txt"_s, u"colour"_s};
    s.tabSpecA.dest2 = {u"notes-us.txt"_s, u"color"_s};
    s.reportWindow = QRect(800, 90, 700, 600);
    s.checkWindow = QRect(10, 20, 900, 500);
    s.mapWindow = QRect(40, 50, 1100, 640);
    return s;
}

TEST(PrefsFormat, writesEveryKeyInOrderWithThePlatformLineEnding)
{
    const QString text = write(sample(), u"\r\n"_s);
    // A rectangle is x, y, width, height; cells are joined by tabs; backslashes are not escaped;
    // the last line has its ending too.
    EXPECT_EQ(text, u"Fenetre WinMain :@: 30,60,1220,780\r\n"
                    u"Source Model :@: 1\r\n"
                    u"SourceFile_Path :@: D:\\Models\\m.ini\r\n"
                    u"SourceUrl :@: https://example.org/scenery_packs_Model01.ini\r\n"
                    u"Archiv Old File :@: True\r\n"
                    u"ArchivFolder_Path :@: D:\\Backup\r\n"
                    u"SceneryPack_Path :@: D:\\X-Plane 12\\Custom Scenery\\scenery_packs.ini\r\n"
                    u"WspecAheight :@: 420\r\n"
                    u"PathSpecA :@: D:\\notes.txt\r\n"
                    u"TabSpecAorg :@: notes.txt\tcolour\r\n"
                    u"TabSpecAdest1 :@: notes-uk.txt\tcolour\r\n"
                    u"TabSpecAdest2 :@: notes-us.txt\tcolor\r\n"
                    u"Fenetre Rapport :@: 800,90,700,600\r\n"
                    u"Fenetre Verification :@: 10,20,900,500\r\n"
                    u"Fenetre Carte :@: 40,50,1100,640\r\n"_s);
}

TEST(PrefsFormat, whatIsWrittenReadsBack)
{
    const Settings s = sample();
    // The text ends with a line break, so the split gives an empty last line, which `read` must
    // pass over.
    const Read r = read(write(s, u"\n"_s).split(u'\n'));
    EXPECT_EQ(r.settings, s);
    EXPECT_EQ(r.sourceModelOutOfRange, 0);
    // Every key of the file reads back into its own setting, whatever the base held.
    Settings other;
    // Each value set here differs from the sample's: a key that `read` missed would leave the
    // base's value and break the equality.
    other.window = QRect(1, 2, 3, 4);
    other.reportWindow = QRect(5, 6, 7, 8);
    other.sourceModel = 0;
    other.archiveOldFile = false;
    other.sourceUrl = u"elsewhere"_s;
    EXPECT_EQ(read(write(s, u"\n"_s).split(u'\n'), other).settings, s);
}

TEST(PrefsFormat, eachKeyIsWrittenOnceInItsOrder)
{
    const QStringList lines = write(sample(), u"\n"_s).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), keyTexts().size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines.at(i).startsWith(keyTexts().at(i) + Separator))
            << lines.at(i).toStdString();
    // `removeDuplicates` changes the list and returns how many it took out, hence the copy and the
    // 0.
    QStringList unique = keyTexts();
    EXPECT_EQ(unique.removeDuplicates(), 0);
}

TEST(PrefsFormat, pathsLoseTheirLineEndingsSoThatNoneCanStartAnotherKey)
{
    Settings s;
    // Both characters of the break go and nothing takes their place, so the two halves join as
    // `ab.ini`.
    s.sourceFilePath = u"C:\\a\r\nb.ini"_s;
    // A file name may hold a line break on Linux; written as it is, the rest of the name would be
    // read back as a key of its own.
    s.pathSpecA = u"/home/x\nSceneryPack_Path :@: /elsewhere/notes.txt"_s;
    // SceneryPack_Path is written before PathSpecA, and the last occurrence of a key wins on
    // reading. A line break left in the name above would therefore replace this path with the one
    // under /elsewhere.
    s.sceneryPackPath = u"/mine/scenery_packs.ini"_s;
    const QString text = write(s, u"\n"_s);
    EXPECT_TRUE(text.contains(u"SourceFile_Path :@: C:\\ab.ini\n"_s));
    EXPECT_TRUE(
        text.contains(u"PathSpecA :@: /home/xSceneryPack_Path :@: /elsewhere/notes.txt\n"_s));
    EXPECT_EQ(read(text.split(u'\n')).settings.sceneryPackPath, u"/mine/scenery_packs.ini"_s);
    EXPECT_TRUE(text.contains(u"SourceUrl :@: \n"_s)); // an empty value keeps the separator's space
}

TEST(PrefsFormat, aCellCannotSplitTheTableOrStartAnotherKey)
{
    Settings s;
    // In a cell a tab or a line break becomes one space, where a path just loses its line break. A
    // tab left in would give five cells in place of four.
    s.tabSpecA.org = {u"notes.txt"_s, u"a\tb"_s, u"c\nSceneryPack_Path :@: /elsewhere"_s, u"d"_s};
    s.sceneryPackPath = u"/mine/scenery_packs.ini"_s;
    const Read r = read(write(s, u"\r\n"_s).replace(u"\r\n"_s, u"\n"_s).split(u'\n'));
    EXPECT_EQ(
        r.settings.tabSpecA.org,
        (QStringList{u"notes.txt"_s, u"a b"_s, u"c SceneryPack_Path :@: /elsewhere"_s, u"d"_s}));
    EXPECT_EQ(r.settings.sceneryPackPath, u"/mine/scenery_packs.ini"_s);
}

TEST(PrefsFormat, readsLeniently)
{
    Settings base;
    base.sourceModel = 1;
    base.sourceFilePath = u"kept.ini"_s;
    base.pathSpecA = u"kept.txt"_s;
    const Read r = read(
        {
            u"fenetre winmain :@: 10,40"_s, // two fields: width and height read as 0
            u"no separator here"_s,
            u"Unknown :@: 1"_s,
            u"archiv old file :@: TRUE"_s,
            u"SceneryPack_Path :@: a :@: b"_s, // the value holds the separator again
            u"SourceUrl :@: first"_s,
            u"SourceUrl :@: second"_s,   // the last occurrence wins
            u"WspecAheight :@: 70000"_s, // 16-bit truncation
            u"TabSpecAorg :@: "_s,       // an empty table is one empty cell
            u"TabSpecAdest1 :@: a\t\tb"_s,
        },
        base);
    const Settings& s = r.settings;
    EXPECT_EQ(s.window, QRect(10, 40, 0, 0));
    EXPECT_EQ(s.archiveOldFile, true);
    EXPECT_EQ(s.sceneryPackPath, u"a :@: b"_s);
    EXPECT_EQ(s.sourceUrl, u"second"_s);
    // The value wraps and is not capped: 70000 - 65536 = 4464.
    EXPECT_EQ(s.wspecAheight, qint16(70000 - 65536));
    EXPECT_EQ(s.tabSpecA.org, QStringList{QString()});
    EXPECT_EQ(s.tabSpecA.dest1, (QStringList{u"a"_s, u""_s, u"b"_s}));
    // What the file does not mention keeps the base's value.
    EXPECT_EQ(s.sourceModel, 1);
    EXPECT_EQ(s.sourceFilePath, u"kept.ini"_s);
    EXPECT_EQ(s.pathSpecA, u"kept.txt"_s);
    // TabSpecAdest2 is not mentioned, so it stays an empty list, unlike TabSpecAorg, whose empty
    // value gives a list of one empty cell.
    EXPECT_EQ(s.tabSpecA.dest2, QStringList());
    EXPECT_EQ(read({}).settings.window, QRect(-1, -1, 0, 0)); // no place stored
}

TEST(PrefsFormat, sourceModelAndArchiveValues)
{
    struct Case
    {
        QString line;
        int model;
        int outOfRange;
    };
    // Only 0 and 1 are choices. 7 and -1 fall back to 0 and are counted; abc also reads as 0 but
    // is not counted, since 0 is in range. The base holds 1, so a 0 must come from the line.
    const Case cases[] = {
        {u"Source Model :@: 1"_s, 1, 0},   {u"Source Model :@: 0"_s, 0, 0},
        {u"Source Model :@: 7"_s, 0, 1},   {u"Source Model :@: -1"_s, 0, 1},
        {u"Source Model :@: abc"_s, 0, 0}, {u"SOURCE MODEL :@: 1.9"_s, 1, 0},
        {u"Sourcemodel :@: 0"_s, 1, 0}, // not the key: the base's choice stays
    };
    for (const Case& c : cases) {
        Settings base;
        base.sourceModel = 1;
        const Read r = read({c.line}, base);
        EXPECT_EQ(r.settings.sourceModel, c.model) << c.line.toStdString();
        EXPECT_EQ(r.sourceModelOutOfRange, c.outOfRange) << c.line.toStdString();
    }
    Settings archiving;
    archiving.archiveOldFile = true;
    // The word yes does not count as true, and it is not passed over either: it turns archiving
    // off although the base had it on.
    EXPECT_EQ(read({u"Archiv Old File :@: yes"_s}, archiving).settings.archiveOldFile, false);
    EXPECT_EQ(read({u"Archiv Old File :@: true"_s}).settings.archiveOldFile, true);
}

TEST(PrefsFormat, lenientIntegers)
{
    struct Case
    {
        QString text;
        qint16 value;
    };
    // Fractions are cut towards zero, and a value just past 16 bits wraps: 32768 - 65536 = -32768.
    // Numbers far too large, such as 1e400, give 0.
    const Case cases[] = {
        {u"420"_s, 420},
        {u"-30"_s, -30},
        {u"12abc"_s, 12},
        {u"abc"_s, 0},
        {u""_s, 0},
        {u" 7"_s, 7},
        {u"3.99"_s, 3},
        {u"-3.99"_s, -3},
        {u"32768"_s, -32768},
        {u"65536"_s, 0},
        {u"1e3"_s, 1000},
        {u"+5"_s, 5},
        {u"99999999999999999999999"_s, 0},
        {u"1e400"_s, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lenientInt16(c.text), c.value) << c.text.toStdString();
}

TEST(PrefsFormat, placementFallsBackWhenTheStoredPlaceDoesNotFit)
{
    const QRect screen(0, 0, 1920, 1080);
    const QRect taskbarBelow(0, 0, 1920, 1040);
    const QRect besideAnother(1920, 0, 1280, 1024); // a second screen to the right
    const QSize minimum(720, 420);
    struct Case
    {
        const char* what;
        QRect stored;
        QRect available;
        QRect expected;
    };
    // The fallback starts 30 from the left and 60 from the top of the available area and is 60
    // smaller each way: 1920 - 60 = 1860, 1080 - 60 = 1020. On the second screen that gives 1920 +
    // 30 = 1950 and 1280 - 60 = 1220.
    const QRect fallback(30, 60, 1860, 1020);
    // A stored place is kept if all of it lies in the available area and its top is not above 30.
    // 1120 + 800 = 1920 just fits; 1121 does not. With no size stored the minimum stands in for
    // the test: 1500 + 720 = 2220 is too wide, 10 + 720 = 730 fits, and the zero size is returned
    // as it was.
    const Case cases[] = {
        {"fits", {100, 100, 800, 600}, screen, {100, 100, 800, 600}},
        {"nothing stored", {-1, -1, 0, 0}, screen, fallback},
        {"above 30", {100, 29, 800, 600}, screen, fallback},
        {"top at 30", {100, 30, 800, 600}, screen, {100, 30, 800, 600}},
        {"right edge on the screen's", {1120, 100, 800, 600}, screen, {1120, 100, 800, 600}},
        {"one past the right edge", {1121, 100, 800, 600}, screen, fallback},
        {"bottom edge on the screen's", {100, 480, 800, 600}, screen, {100, 480, 800, 600}},
        {"one past the bottom edge", {100, 481, 800, 600}, screen, fallback},
        // Stored on a larger screen: kept before, although it reached past this one's edges.
        {"larger than the screen", {30, 60, 2500, 1400}, screen, fallback},
        {"under the task bar", {100, 100, 800, 960}, taskbarBelow, {30, 60, 1860, 980}},
        {"no size stored: the minimum must fit", {1500, 40, 0, 0}, screen, fallback},
        {"no size stored, room for the minimum", {10, 40, 0, 0}, screen, {10, 40, 0, 0}},
        {"on the main screen, which is not at 0, 0",
         {100, 100, 800, 600},
         besideAnother,
         {1950, 60, 1220, 964}},
        {"inside the main screen at its offset",
         {2000, 100, 800, 600},
         besideAnother,
         {2000, 100, 800, 600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(placement(c.stored, minimum, c.available), c.expected) << c.what;
}

} // namespace
