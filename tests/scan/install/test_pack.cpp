/*
 * Builds small packs in temporary folders and compares what scanPack reports about each with what
 * was put there. The checks go from names to contents: first which file names count as a tile,
 * then how a scan copes with entries it cannot read, then how it tells a missing entry, a plain
 * file and a library apart. Tests share no state, since each makes its own folder, and whatever a
 * scan should see must be on disk before scanPack is called.
 */
#include "scan/install/pack.h"
#include "support/fixtures.h"
#include "support/packbuilder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;
using namespace kv::scan;
using kv::test::dsfBytes;
using kv::test::writeFile;

namespace {

TEST(TileOfDsfName, readsSignedDegreesOnlyFromTheExactPattern)
{
    // A name is a signed two-digit latitude, a signed three-digit longitude and the extension in
    // either case: -33-071.DSF gives {-33, -71}, while +48+02.dsf has one digit too few and gives
    // nothing.
    const struct
    {
        QString name;
        std::optional<Tile> tile;
    } cases[] = {
        {u"+48+002.dsf"_s, Tile{48, 2}},       {u"-33-071.DSF"_s, Tile{-33, -71}},
        {u"+00-180.dsf"_s, Tile{0, -180}},     {u"48+002.dsf"_s, std::nullopt},
        {u"+48+02.dsf"_s, std::nullopt},       {u"+4a+002.dsf"_s, std::nullopt},
        {u"+48+002.dsf.bak"_s, std::nullopt},  {u"+48+002.dsg"_s, std::nullopt},
        {u"+48\u00B1002.dsf"_s, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tileOfDsfName(c.name), c.tile) << c.name.toStdString();
}

#ifdef Q_OS_UNIX

// Each odd thing in a pack gives a note naming it; the files after it are still read.
TEST(ScanPack, oddFilesGiveANoteAndTheScanGoesOn)
{
    QTemporaryDir dir;
    const QString pack = dir.filePath(u"Pack"_s);
    const QString nav = pack + u"/Earth nav data"_s;
    const QString bucket = nav + u"/+40+000"_s;
    ASSERT_TRUE(QDir().mkpath(bucket));
    // Opening a FIFO for reading normally blocks until something writes to it, so a scan that
    // opened this one like a file would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(bucket + u"/+41+000.dsf"_s).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(u"/dev/null"_s, bucket + u"/+42+000.dsf"_s));
    ASSERT_TRUE(QFile::link(bucket + u"/+43+000.dsf"_s, bucket + u"/+43+000.dsf"_s)); // itself
    ASSERT_TRUE(QDir().mkpath(bucket + u"/+44+000.dsf"_s));
    ASSERT_TRUE(QFile::link(nav, nav + u"/+50+000"_s)); // a loop back to Earth nav data
    writeFile(bucket + u"/+45+000.dsf"_s, dsfBytes({true, {}, 0}));
    // Eight bytes of signature and nothing after them: the name is a valid tile, so only the
    // contents can earn this file its note.
    writeFile(bucket + u"/+46+000.dsf"_s, "XPLNEDSF");

    // 1 GB of apt.dat, sparse: one airport, then zeros; read no further than the bound.
    {
        // The inner block closes the file, so everything written is on disk before scanPack reads
        // it.
        QFile apt(nav + u"/apt.dat"_s);
        ASSERT_TRUE(apt.open(QIODevice::WriteOnly));
        apt.write("I\n1200\n1 0 0 0 KABC Test\n");
        ASSERT_TRUE(apt.resize(qint64(1) << 30));
    }

    const PackFacts facts = scanPack(pack);
    EXPECT_EQ(facts.place, PackFacts::Place::Folder);
    // Only +45+000.dsf is a readable overlay, and it is counted once although the link +50+000
    // leads back to the same folder.
    EXPECT_EQ(facts.overlayDsfs, 1);
    ASSERT_EQ(facts.airports.size(), 1);
    EXPECT_EQ(facts.airports.at(0).id, "KABC");
    const QString notes = facts.notes.join(u'\n');
    for (const QString& file : {u"+41+000.dsf"_s, u"+42+000.dsf"_s, u"+43+000.dsf"_s,
                                u"+44+000.dsf"_s, u"+46+000.dsf"_s, u"apt.dat"_s})
        EXPECT_TRUE(notes.contains(file)) << file.toStdString() << "\n" << notes.toStdString();
    EXPECT_FALSE(notes.contains(u"+45+000.dsf"_s)) << notes.toStdString();
}

#endif

TEST(ScanPack, anEntryThatIsNoFolderSaysSo)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(u"Pack.lnk"_s), "L\0\0\0 a Windows shortcut");
    EXPECT_EQ(scanPack(dir.filePath(u"Pack.lnk"_s)).place, PackFacts::Place::NotAFolder);
    EXPECT_EQ(scanPack(dir.filePath(u"Gone"_s)).place, PackFacts::Place::Missing);
}

TEST(ScanPack, aLibraryIsKnownByItsHeaderWhateverEndsItsLines)
{
    // Line ends matter because text with CR alone holds no LF: split on LF only, it would be one
    // long line and its header would be missed.
    const struct
    {
        const char* name;
        QByteArray text;
        bool library;
    } cases[] = {
        {"LF", "A\n800\nLIBRARY\n\nEXPORT lib/a.obj a.obj\n", true},
        {"CR LF", "I\r\n800\r\nLIBRARY\r\nEXPORT lib/a.obj a.obj\r\n", true},
        {"CR alone", "A\r800\rLIBRARY\r\rEXPORT lib/a.obj a.obj\r", true},
        {"blanks around the header", "  A \n\t800\nLIBRARY  \n", true},
        {"no header", "EXPORT lib/a.obj a.obj\n", false},
        {"another kind of file", "A\n800\nOBJ\n", false},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        writeFile(dir.filePath(u"library.txt"_s), c.text);
        EXPECT_EQ(scanPack(dir.path()).library, c.library) << c.name;
    }
}

} // namespace
