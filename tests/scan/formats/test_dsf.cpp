/*
 * Checks the reading of DSF files: the header's overlay flag, where the terrain comes from, and
 * the definition tables that name what a tile uses. The first part parses bytes in memory with
 * parseDsfStart, which gets the file's first bytes and its full size and may answer NeedMore. The
 * ReadDsfHeader tests go through files on disk, raw or in a 7-Zip archive, and also bound the time
 * taken and the bytes decoded. The last part builds files around a chosen DEFN atom with withDefn
 * and names, and reads the tables through definitionsIn.
 */
#include "scan/formats/dsf.h"
#include "support/fixtures.h"
#include "support/packbuilder.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv::scan;
using kv::test::atom;
using kv::test::dsfBytes;
using kv::test::DsfContent;
using kv::test::le32;
using kv::test::writeFile;
using kv::test::writeSevenZip;

namespace {

TEST(ParseDsfStart, readsTheOverlayFlagAndWhereTheTerrainComesFrom)
{
    // A terrain under lib/ counts as coming from the library and one under terrain/ as the pack's
    // own. terrain_Water does not count as library terrain, so the ortho case has only the in-pack
    // flag. A mesh without terrain has neither.
    const struct
    {
        const char* name;
        DsfContent content;
        bool overlay;
        bool inPack;
        bool library;
    } cases[] = {
        {"overlay", {true, {}, 0}, true, false, false},
        {"landclass mesh",
         {false, {u"lib/g10/terrain10/apt_terrain.ter"_s}, 0},
         false,
         false,
         true},
        {"ortho",
         {false, {u"terrain_Water"_s, u"terrain/33632_21968_BI16.ter"_s}, 0},
         false,
         true,
         false},
        {"mesh with no terrain", {false, {}, 0}, false, false, false},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = dsfBytes(c.content);
        const DsfHeader header = parseDsfStart(bytes, bytes.size());
        ASSERT_EQ(header.status, DsfHeader::Status::Read) << c.name;
        EXPECT_EQ(header.overlay, c.overlay) << c.name;
        EXPECT_EQ(header.terrainInPack, c.inPack) << c.name;
        EXPECT_EQ(header.terrainFromLibrary, c.library) << c.name;
    }
}

TEST(ParseDsfStart, theOverlayValueIsReadAsXPlaneReadsAnIntegerWithANoteWhenItIsNotPlain)
{
    // The shared frame of these files: 8 bytes of magic and a 32-bit version, then the atoms, then
    // a 16-byte footer.
    const QByteArray start = "XPLNEDSF" + le32(1);
    const QByteArray footer(16, '\0');
    const auto withProperties = [&](const QByteArray& table) {
        return start + atom("HEAD", atom("PROP", table)) + footer;
    };
    // The table alternates names and values, each ended by a NUL. Overlay is the second pair, so
    // the parser has to step over the first one to find it. The _ba suffix keeps the NULs inside
    // the literal, where a plain char pointer would stop at the first.
    const auto overlayIs = [&](const QByteArray& value) {
        return withProperties("sim/creation_agent\0WED\0sim/overlay\0"_ba + value + '\0');
    };
    // Only the leading integer counts, and any value but 0 means overlay: "1.0" gives 1, "true"
    // and an empty value give 0. Plain numbers such as 2 carry no note. In the last case, \000 is
    // the NUL after the name and the 1 that follows is the value, which is still read although its
    // own NUL is absent.
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool overlay;
        QString note;
    } cases[] = {
        {"1", overlayIs("1"), true, {}},
        {"0", overlayIs("0"), false, {}},
        {"2", overlayIs("2"), true, {}},
        {"01", overlayIs("01"), true, u"sim/overlay vaut « 01 », lu par X-Plane comme 1"_s},
        {"1.0", overlayIs("1.0"), true, u"sim/overlay vaut « 1.0 », lu par X-Plane comme 1"_s},
        {"true", overlayIs("true"), false, u"sim/overlay vaut « true », lu par X-Plane comme 0"_s},
        {"empty", overlayIs(""), false, u"sim/overlay vaut «  », lu par X-Plane comme 0"_s},
        {"table without its final NUL", withProperties("sim/overlay\0001"_ba), true,
         u"table de propriétés sans NUL final"_s},
    };
    for (const auto& c : cases) {
        const DsfHeader header = parseDsfStart(c.bytes, c.bytes.size());
        ASSERT_EQ(header.status, DsfHeader::Status::Read) << c.name;
        EXPECT_EQ(header.overlay, c.overlay) << c.name;
        EXPECT_EQ(header.note, c.note) << c.name;
    }
}

TEST(ParseDsfStart, aFileThatLiesIsRefusedWithAReasonNeverReadPast)
{
    const QByteArray good = dsfBytes({true, {}, 0});
    const QByteArray start = "XPLNEDSF" + le32(1);
    // The length is given because the text holds NULs: 11 letters, a NUL, the digit 1 and a last
    // NUL make 14 bytes. Writing \000 keeps the digit 1 out of the escape.
    const QByteArray head = atom("HEAD", atom("PROP", QByteArray("sim/overlay\0001\0", 14)));
    const QByteArray footer(16, '\0');
    // Each entry spoils one thing in a file that is otherwise well formed. Only a wrong magic
    // means NotDsf; once the magic is right, or when there are no bytes at all, the file is
    // Malformed. The sizes tried are zero, negative, past the file's end, into the footer, and a
    // sub-atom of 4096 bytes in a HEAD that holds only 8.
    const struct
    {
        const char* name;
        QByteArray bytes;
        DsfHeader::Status status;
    } cases[] = {
        {"wrong magic", "XPLNEDSG" + le32(1) + head + footer, DsfHeader::Status::NotDsf},
        {"version 2", "XPLNEDSF" + le32(2) + head + footer, DsfHeader::Status::Malformed},
        {"atom size 0", start + le32(0x48454144) + le32(0) + footer, DsfHeader::Status::Malformed},
        {"negative atom size", start + le32(0x48454144) + le32(quint32(-20)) + footer,
         DsfHeader::Status::Malformed},
        {"atom past the end", start + le32(0x48454144) + le32(1 << 30) + footer,
         DsfHeader::Status::Malformed},
        {"atom over the footer", start + head + QByteArray(4, '\0'), DsfHeader::Status::Malformed},
        {"sub-atom past its atom", start + atom("HEAD", le32(0x50524F50) + le32(4096)) + footer,
         DsfHeader::Status::Malformed},
        {"odd property table",
         start + atom("HEAD", atom("PROP", QByteArray("sim/overlay\0", 12))) + footer,
         DsfHeader::Status::Malformed},
        {"no HEAD", start + atom("GEOD", "x") + footer, DsfHeader::Status::Malformed},
        {"truncated", good.first(40), DsfHeader::Status::Malformed},
        {"empty", QByteArray(), DsfHeader::Status::Malformed},
    };
    for (const auto& c : cases) {
        // The size passed equals the bytes given, which tells the parser that nothing more can
        // come. A short file is therefore Malformed here, not NeedMore as in the check after the
        // loop.
        const DsfHeader header = parseDsfStart(c.bytes, c.bytes.size());
        EXPECT_EQ(header.status, c.status) << c.name;
        EXPECT_FALSE(header.reason.isEmpty()) << c.name;
    }
    // Only the start given: the parser asks for what the atoms say they need, no more.
    const DsfHeader more = parseDsfStart(good.first(20), good.size());
    EXPECT_EQ(more.status, DsfHeader::Status::NeedMore);
    EXPECT_GT(more.wanted, 20);
    EXPECT_LE(more.wanted, good.size());
}

TEST(ReadDsfHeader, readsRawAndSevenZipFilesByTheirFirstBytesAndOnlyTheirStart)
{
    QTemporaryDir dir;
    // 2 MB of geometry after the definitions, as a real tile has.
    const QByteArray mesh = dsfBytes({false, {u"terrain/a.ter"_s}, 2 * 1024 * 1024});
    writeFile(dir.filePath(u"raw.dsf"_s), mesh);
    // Both files end in .dsf, so only their first bytes can tell the archive from the raw file.
    ASSERT_TRUE(writeSevenZip(dir.filePath(u"packed.dsf"_s), {{u"+48+002.dsf"_s, mesh}}));
    for (const QString& name : {u"raw.dsf"_s, u"packed.dsf"_s}) {
        const DsfHeader header = readDsfHeader(dir.filePath(name));
        ASSERT_EQ(header.status, DsfHeader::Status::Read) << name.toStdString();
        EXPECT_FALSE(header.overlay);
        EXPECT_TRUE(header.terrainInPack);
        // The file holds over 2 MB, so staying within 256 KiB proves that the geometry was not
        // decoded to answer a question about the header.
        EXPECT_LE(header.decoded, 256 * 1024) << name.toStdString();
    }
}

TEST(ReadDsfHeader, archivesThatAreNotOneDsfGiveAReason)
{
    QTemporaryDir dir;
    const QByteArray overlay = dsfBytes({true, {}, 0});
    // Two files in one archive are refused even though each of them is a valid overlay, since
    // neither can be chosen as the tile.
    ASSERT_TRUE(
        writeSevenZip(dir.filePath(u"two.dsf"_s), {{u"a.dsf"_s, overlay}, {u"b.dsf"_s, overlay}}));
    // Named at any size: the archive's end header counts the files.
    const QByteArray large = dsfBytes({true, {}, 1024 * 1024});
    ASSERT_TRUE(
        writeSevenZip(dir.filePath(u"twolarge.dsf"_s), {{u"a.dsf"_s, large}, {u"b.dsf"_s, large}}));
    ASSERT_TRUE(writeSevenZip(dir.filePath(u"other.dsf"_s), {{u"readme.txt"_s, "not a DSF"}}));
    ASSERT_TRUE(
        writeSevenZip(dir.filePath(u"deflate.dsf"_s), {{u"a.dsf"_s, "not a DSF"}}, 0, "deflate"));
    // A bomb: a tiny archive of 64 MB of zeros; only its start is ever decoded.
    ASSERT_TRUE(
        writeSevenZip(dir.filePath(u"bomb.dsf"_s), {{u"a.dsf"_s, QByteArray(64 << 20, '\0')}}));
    writeFile(dir.filePath(u"cut.dsf"_s), QByteArray("7z\xBC\xAF\x27\x1C", 6) + "garbage");
    writeFile(dir.filePath(u"text.dsf"_s), "hello");
    // An archive that opens but holds something else is NotDsf, like plain text. Unreadable is for
    // content that cannot be reached: a missing file, or an archive signature followed by garbage.
    const struct
    {
        QString name;
        DsfHeader::Status status;
    } cases[] = {
        {u"two.dsf"_s, DsfHeader::Status::Malformed},
        {u"twolarge.dsf"_s, DsfHeader::Status::Malformed},
        {u"deflate.dsf"_s, DsfHeader::Status::NotDsf},
        {u"other.dsf"_s, DsfHeader::Status::NotDsf},
        {u"bomb.dsf"_s, DsfHeader::Status::NotDsf},
        {u"cut.dsf"_s, DsfHeader::Status::Unreadable},
        {u"text.dsf"_s, DsfHeader::Status::NotDsf},
        {u"missing.dsf"_s, DsfHeader::Status::Unreadable},
    };
    for (const auto& c : cases) {
        const DsfHeader header = readDsfHeader(dir.filePath(c.name));
        EXPECT_EQ(header.status, c.status) << c.name.toStdString();
        EXPECT_FALSE(header.reason.isEmpty()) << c.name.toStdString();
        EXPECT_LE(header.decoded, 256 * 1024) << c.name.toStdString();
    }
}

TEST(ReadDsfHeader, aStartOfManyTinyAtomsIsRefusedAtOnceRawOrPacked)
{
    // 45,000 empty atoms before HEAD: 362 KB that took seconds when each new atom was parsed again
    // from the start.
    QByteArray many = "XPLNEDSF" + le32(1);
    // An empty atom is just its 8-byte header, so HEAD starts only at byte 12 + 45,000 * 8 =
    // 360,012. The limit of 64 atoms is passed after little more than 500 bytes, long before that,
    // so the refusal needs neither the rest of the file nor a long parse.
    for (int i = 0; i < 45'000; ++i)
        many += atom("ZZZZ", {});
    many += atom("HEAD", atom("PROP", QByteArray("sim/overlay\0001\0", 14))) + QByteArray(16, '\0');
    QTemporaryDir dir;
    writeFile(dir.filePath(u"raw.dsf"_s), many);
    ASSERT_TRUE(writeSevenZip(dir.filePath(u"lzma.dsf"_s), {{u"+48+002.dsf"_s, many}}));
    ASSERT_TRUE(
        writeSevenZip(dir.filePath(u"deflate.dsf"_s), {{u"+48+002.dsf"_s, many}}, 0, "deflate"));
    for (const QString& name : {u"raw.dsf"_s, u"lzma.dsf"_s, u"deflate.dsf"_s}) {
        QElapsedTimer clock;
        clock.start();
        const DsfHeader header = readDsfHeader(dir.filePath(name));
        // The bound is in milliseconds and applies to each way of storing the file, because the
        // packed ones get their bytes from a decoder and not straight from the disk.
        EXPECT_LT(clock.elapsed(), 1000) << name.toStdString();
        EXPECT_EQ(header.status, DsfHeader::Status::Malformed) << name.toStdString();
        EXPECT_EQ(header.reason, u"en-tête DSF de plus de 64 atomes"_s) << name.toStdString();
        EXPECT_LE(header.decoded, 256 * 1024) << name.toStdString();
    }
}

TEST(ReadDsfHeader, anArchiveThatClaimsMillionsOfFoldersIsUnreadableAtOnce)
{
    const auto n = kv::test::sevenZipNumber;
    // The header claims 100,000,000 folders while only 100 bytes of data stand beside it. Work or
    // memory spent in proportion to that claim would break the one-second bound below, so the
    // count has to be refused before it is relied on.
    const QByteArray header = "\x01\x04\x06"_ba + n(0) + n(1) + "\x09"_ba + n(100) + '\0'
                              + "\x07\x0B"_ba + n(100'000'000) + '\0' + "\x01\x03\x04\x02\x02"_ba
                              + "\x0C"_ba + n(1000) + '\0' + '\0' + "\x05"_ba + n(1) + '\0' + '\0';
    QTemporaryDir dir;
    writeFile(dir.filePath(u"+48+002.dsf"_s),
              kv::test::sevenZipAround(QByteArray(100, 'x'), header));
    QElapsedTimer clock;
    clock.start();
    const DsfHeader read = readDsfHeader(dir.filePath(u"+48+002.dsf"_s));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(read.status, DsfHeader::Status::Unreadable);
    EXPECT_EQ(read.reason, u"archive 7-Zip illisible"_s);
}

} // namespace

namespace {

// Wraps a DEFN payload in a file that is valid everywhere else, so a refusal comes from the
// payload. HEAD carries one property, 8 letters, a NUL, a digit and a NUL, hence 11 bytes; its
// literal is split because \02 would be read as a single byte. GEOD follows so that DEFN is not
// the last atom.
QByteArray withDefn(const QByteArray& defnPayload)
{
    QByteArray dsf = "XPLNEDSF" + le32(1);
    dsf += atom("HEAD", atom("PROP", QByteArray("sim/west\0"
                                                "2\0",
                                                11)));
    dsf += atom("DEFN", defnPayload);
    dsf += atom("GEOD", QByteArray(64, 'Z'));
    dsf += QByteArray(16, '\x11');
    return dsf;
}

// Ends each name with its own NUL, the last one included. An empty string in the list becomes a
// lone NUL, which is how the tests make an empty name.
QByteArray names(const QList<QByteArray>& list)
{
    QByteArray table;
    for (const QByteArray& name : list)
        table += name + '\0';
    return table;
}

// The definitions as the scan takes them from the header's one pass: a header that cannot be read
// has no tables to use either.
DsfDefinitions definitionsIn(QByteArrayView dsf, qint64 fileSize)
{
    const DsfHeader header = parseDsfStart(dsf, fileSize);
    if (header.status == DsfHeader::Status::Read)
        return header.definitions;
    // Carries over the status, the reason and the number of bytes wanted, so a test can check
    // NeedMore and its exact amount on the definitions alone.
    DsfDefinitions none;
    none.status = header.status;
    none.reason = header.reason;
    none.wanted = header.wanted;
    return none;
}

TEST(ParseDsfDefinitions, readsEveryTableByKindAndStopsAtTheEndOfDefn)
{
    DsfContent content;
    content.terrains = {u"terrain_Water"_s, u"lib/g10/a.ter"_s};
    content.objects = {u"objects/é.obj"_s};
    content.polygons = {u"lib/x.fac"_s, u"lib/y.for"_s};
    content.networks = {u"lib/g10/roads.net"_s};
    // The 100,000 bytes of geometry lie after DEFN, so an end below 1000 shows that the tables
    // were delimited without it.
    const QByteArray dsf = dsfBytes(content, QByteArray(100'000, 'G'));
    const DsfDefinitions d = definitionsIn(dsf, dsf.size());
    ASSERT_EQ(d.status, DsfHeader::Status::Read) << d.reason.toStdString();
    EXPECT_EQ(d.names(RefKind::Terrain), content.terrains);
    EXPECT_EQ(d.names(RefKind::Object), content.objects);
    EXPECT_EQ(d.names(RefKind::Polygon), content.polygons);
    EXPECT_EQ(d.names(RefKind::Network), content.networks);
    EXPECT_LT(d.end, 1000);
    // Only the start is needed: given less, it asks for exactly the end of DEFN.
    const DsfDefinitions more = definitionsIn(dsf.first(d.end - 1), dsf.size());
    EXPECT_EQ(more.status, DsfHeader::Status::NeedMore);
    EXPECT_EQ(more.wanted, d.end);
    // A name of the longest length allowed is read.
    const QByteArray longest = withDefn(atom("OBJT", names({QByteArray(MaxNameBytes, 'y')})));
    // The name is plain ASCII, so its length in characters equals its length in bytes. value(0)
    // gives an empty string if no name was read, which makes the check fail instead of indexing
    // past the end of the list.
    EXPECT_EQ(definitionsIn(longest, longest.size()).names(RefKind::Object).value(0).size(),
              MaxNameBytes);
    // DEMN (raster names) is skipped.
    const QByteArray withDemn =
        withDefn(atom("TERT", names({"a.ter"})) + atom("DEMN", names({"elevation"})));
    EXPECT_EQ(definitionsIn(withDemn, withDemn.size()).names(RefKind::Terrain),
              QStringList{u"a.ter"_s});
}

TEST(ParseDsfDefinitions, tablesXPlaneCannotUseAreDamagedWithTheirReason)
{
    const QByteArray tert = atom("TERT", names({"a.ter"}));
    struct Case
    {
        const char* name;
        QByteArray dsf;
    };
    // HEAD is present but empty, so the only thing wrong with this file is that no DEFN follows.
    QByteArray noDefn = "XPLNEDSF" + le32(1) + atom("HEAD", {}) + atom("GEOD", QByteArray(8, 'G'))
                        + QByteArray(16, '\x11');
    QByteArray overhang = tert;
    // Byte 4 is the low byte of the size, after the 4-byte atom name. The atom is 14 bytes long, 8
    // of header and 6 for "a.ter" with its NUL, and now claims 18.
    overhang[4] = char(overhang.size() + 4); // TERT says it is longer than DEFN holds
    // Announces a DEFN of 17 MiB without its content. The four letters are packed with D in the
    // highest byte, and le32 writes the lowest byte first, so the file holds them reversed.
    QByteArray huge = "XPLNEDSF" + le32(1) + atom("HEAD", {})
                      + le32(('D' << 24) | ('E' << 16) | ('F' << 8) | 'N')
                      + le32(quint32(17) * 1024 * 1024);
    // A bad byte is tried both near the start of a short name and deep in a long one, and an empty
    // name both early and after a long one. A check that goes through several bytes at a time must
    // catch them at any position. The name over the limit is exactly one byte longer than the
    // longest one accepted in the test above.
    const Case cases[] = {
        {"no DEFN", noDefn},
        {"sub-atoms that do not fill DEFN", withDefn(tert + QByteArray(3, '\0'))},
        {"a sub-atom past DEFN's end", withDefn(overhang)},
        {"a name without its NUL", withDefn(atom("OBJT", QByteArray("a.obj")))},
        {"an empty name", withDefn(atom("OBJT", names({"a.obj", ""})))},
        {"a control byte", withDefn(atom("POLY", names({"a\tb.pol"})))},
        {"a control byte deep in a long name",
         withDefn(atom("POLY", names({"objects/long_long_name\x01_here.pol"})))},
        {"DEL deep in a long name", withDefn(atom("POLY", names({"objects/abcdefgh\x7fij.pol"})))},
        {"a name over 4 KiB",
         withDefn(atom("OBJT", names({"a.obj", QByteArray(MaxNameBytes + 1, 'x')})))},
        {"an empty name after long ones",
         withDefn(atom("OBJT", names({"objects/abcdefghijklmno.obj", "", "x.obj"})))},
        {"not UTF-8", withDefn(atom("NETW", names({"r\xe9seau.net"})))},
        {"a DEFN over 16 MiB", huge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The huge case is presented as the start of a 64 MiB file. Its 17 MiB would then fit, so
        // it is the limit on DEFN that refuses it and not the end of the file.
        const DsfDefinitions d =
            definitionsIn(c.dsf, c.dsf == huge ? qint64(64) * 1024 * 1024 : c.dsf.size());
        EXPECT_EQ(d.status, DsfHeader::Status::Malformed);
        EXPECT_FALSE(d.reason.isEmpty());
        // Nothing is handed over from a damaged DEFN, not even the names that came before the
        // damage: the valid "a.obj" ahead of an empty name is dropped too.
        EXPECT_TRUE(d.names(RefKind::Terrain).isEmpty() && d.names(RefKind::Object).isEmpty());
    }
}

TEST(ReadDsfDefinitions, aSevenZipDsfIsDecodedNoFurtherThanTheEndOfDefn)
{
    QTemporaryDir dir;
    DsfContent content;
    content.objects = {u"lib/a.obj"_s, u"lib/b.obj"_s};
    const QByteArray dsf = dsfBytes(content, QByteArray(2'000'000, 'G'));
    const QString raw = dir.filePath(u"+47+011.dsf"_s);
    writeFile(raw, dsf);
    const QString packed = dir.filePath(u"packed.dsf"_s);
    ASSERT_TRUE(writeSevenZip(packed, {{u"+47+011.dsf"_s, dsf}}));
    for (const QString& path : {raw, packed}) {
        const DsfHeader header = readDsfHeader(path);
        const DsfDefinitions& d = header.definitions;
        ASSERT_EQ(d.status, DsfHeader::Status::Read) << d.reason.toStdString();
        EXPECT_EQ(d.names(RefKind::Object), content.objects);
        // Only the archive is held to the exact end of DEFN. The raw file goes through the same
        // checks on its names, but this test sets no limit on how much of it is read.
        if (path == packed) {
            EXPECT_LE(header.decoded, d.end);
        }
    }
}

} // namespace

namespace {

TEST(ParseDsfDefinitions, aLeadingByteOrderMarkIsPartOfTheName)
{
    // The first name is a byte order mark and nothing else. A conversion that strips the mark
    // would turn it into an empty name, and an empty name makes the whole DEFN damaged. The second
    // literal is split so that the letter a is not taken as another hex digit of \xbf.
    const QByteArray dsf = withDefn(atom("OBJT", names({"\xef\xbb\xbf", "\xef\xbb\xbf"
                                                                        "a.obj"})));
    const DsfDefinitions d = definitionsIn(dsf, dsf.size());
    ASSERT_EQ(d.status, DsfHeader::Status::Read) << d.reason.toStdString();
    EXPECT_EQ(d.names(RefKind::Object), (QStringList{u"\uFEFF"_s, u"\uFEFFa.obj"_s}));
}

TEST(ParseDsfDefinitions, aMillionNamesAreReadAtOnce)
{
    QByteArray table;
    // The names take 11,888,890 bytes in all, each being 6 bytes plus its digits. This fits the
    // space reserved and stays below the 16 MiB allowed for a DEFN, so the table is large but
    // valid.
    table.reserve(12'000'000);
    for (int i = 0; i < 1'000'000; ++i)
        table += "o" + QByteArray::number(i) + ".obj" + '\0';
    const QByteArray dsf = withDefn(atom("OBJT", table));
    QElapsedTimer clock;
    clock.start();
    const DsfDefinitions d = definitionsIn(dsf, dsf.size());
    // A generous bound of 20 seconds: it leaves room for a slow machine, yet a cost that grew with
    // the square of the number of names would go far beyond it.
    EXPECT_LT(clock.elapsed(), 20'000);
    ASSERT_EQ(d.status, DsfHeader::Status::Read) << d.reason.toStdString();
    const QStringList objects = d.names(RefKind::Object);
    EXPECT_EQ(objects.size(), 1'000'000);
    // The count and the last name together show that the table was read through to its end and in
    // its order.
    EXPECT_EQ(objects.constLast(), u"o999999.obj"_s);
}

} // namespace
