/*
 * Checks how SevenZipFile sorts 7z archives by layout and decodes the start of those that hold one
 * file. Each test builds an archive, through writeSevenZip or from bytes made by sevenZipBytes or
 * sevenZipAround, writes it to a temporary directory and opens it with the same Limit. The layout
 * comes from the headers, so damaged packed bytes only show once decodeTo runs. Output grows in
 * the caller's array over repeated calls and stops at Limit, whatever size is asked for.
 */
#include "scan/formats/sevenzip.h"
#include "support/fixtures.h"
#include "support/packbuilder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace Qt::StringLiterals;
using kv::scan::SevenZipFile;
using kv::test::sevenZipBytes;
using kv::test::SevenZipShape;
using kv::test::writeFile;
using kv::test::writeSevenZip;

namespace {

// Half random, half repeated, so that LZMA finds matches at every distance.
QByteArray tileLike(qsizetype size)
{
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i % 2 == 0 ? random() : i % 251);
    return bytes;
}

// Returns true only to fit the same std::function signature as writeSevenZip, so that a table of
// cases can mix both ways of writing.
bool put(const QString& path, const QByteArray& bytes)
{
    writeFile(path, bytes);
    return true;
}

// 262,144 bytes: an eighth of the 2 MB content below, so a decoder that ran on to the end of the
// file would be noticed.
constexpr qint64 Limit = 256 * 1024;

TEST(SevenZipFile, decodesOneFileArchivesOfTheCommonShapesFromTheirStartOnly)
{
    QTemporaryDir dir;
    const QByteArray content = tileLike(2 * 1024 * 1024);
    const struct
    {
        QString name;
        std::function<bool(const QString&)> write;
    } cases[] = {
        {u"libarchive, LZMA"_s,
         [&](const QString& path) {
             return writeSevenZip(path, {{u"t.dsf"_s, content}});
         }},
        {u"libarchive, LZMA2"_s,
         [&](const QString& path) {
             return writeSevenZip(path, {{u"t.dsf"_s, content}}, 0, "lzma2");
         }},
        {u"LZMA, plain header"_s,
         [&](const QString& path) {
             // The first flag chooses LZMA2 over LZMA, the second packs the end header, as the
             // case names pair them.
             return put(path, sevenZipBytes(u"t.dsf"_s, content, {false, false}));
         }},
        {u"LZMA, packed header"_s,
         [&](const QString& path) {
             return put(path, sevenZipBytes(u"t.dsf"_s, content, {false, true}));
         }},
        {u"LZMA2, packed header"_s,
         [&](const QString& path) {
             return put(path, sevenZipBytes(u"t.dsf"_s, content, {true, true}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = dir.filePath(u"a.dsf"_s);
        ASSERT_TRUE(c.write(path));
        // A new object for each case, since decoding keeps its position between calls. The one
        // from the round before is destroyed before the path is written again.
        SevenZipFile archive(path, Limit);
        ASSERT_EQ(archive.layout(), SevenZipFile::Layout::OneFile);
        // The size is the full 2 MB told by the headers, not what Limit lets through.
        EXPECT_EQ(archive.size(), content.size());
        QByteArray data;
        ASSERT_TRUE(archive.decodeTo(data, 4096));
        EXPECT_EQ(data, content.first(4096));
        // Asking for more goes on from there, up to the limit and no further.
        ASSERT_TRUE(archive.decodeTo(data, 100'000));
        EXPECT_EQ(data, content.first(100'000));
        // 10 MB is more than both the content and Limit. The call still succeeds, with 262,144
        // bytes, so success alone does not mean that all the bytes asked for came.
        ASSERT_TRUE(archive.decodeTo(data, 10 * 1024 * 1024));
        EXPECT_EQ(data, content.first(Limit));
    }
}

TEST(SevenZipFile, aFileSmallerThanWhatIsAskedIsGivenWhole)
{
    QTemporaryDir dir;
    for (const bool lzma2 : {false, true}) {
        const QString path = dir.filePath(u"small.dsf"_s);
        writeFile(path, sevenZipBytes(u"s.dsf"_s, "XPLNEDSF tiny", {lzma2, false}));
        SevenZipFile archive(path, Limit);
        QByteArray data;
        // The content has 13 bytes against 4096 asked: reaching the end of the file early is a
        // success, not an error.
        ASSERT_TRUE(archive.decodeTo(data, 4096));
        EXPECT_EQ(data, "XPLNEDSF tiny");
    }
}

TEST(SevenZipFile, namesSeveralFilesAtAnySizeAndTellsOtherKindsFromBrokenOnes)
{
    QTemporaryDir dir;
    const QByteArray big = tileLike(1024 * 1024);
    const QByteArray good = sevenZipBytes(u"t.dsf"_s, big, {});
    QByteArray badCrc = good;
    // Flipping one bit with XOR always changes the byte, whatever it was, so the CRC cannot match
    // by chance.
    badCrc[badCrc.size() - 3] = char(badCrc.at(badCrc.size() - 3) ^ 0x40); // in the end header
    // Not for a general reader either: it would take the size as said.
    QByteArray hugeHeader = good;
    // The end header's size is a little-endian 64-bit number at bytes 20 to 27. Setting byte 24,
    // its fifth, to 1 adds 2^32, hence 4 GB.
    hugeHeader[24] = '\x01';
    const struct
    {
        QString name;
        std::function<bool(const QString&)> write;
        SevenZipFile::Layout layout;
    } cases[] = {
        {u"two large files"_s,
         [&](const QString& p) {
             return writeSevenZip(p, {{u"a"_s, big}, {u"b"_s, big}});
         },
         SevenZipFile::Layout::SeveralFiles},
        {u"deflate"_s,
         [&](const QString& p) {
             return writeSevenZip(p, {{u"a"_s, big}}, 0, "deflate");
         },
         SevenZipFile::Layout::Other},
        {u"stored"_s,
         [&](const QString& p) {
             return writeSevenZip(p, {{u"a"_s, big}}, 0, "store");
         },
         SevenZipFile::Layout::Other},
        {u"end header's CRC wrong"_s, [&](const QString& p) { return put(p, badCrc); },
         SevenZipFile::Layout::Broken},
        {u"cut before the end header"_s,
         [&](const QString& p) { return put(p, good.first(good.size() / 2)); },
         SevenZipFile::Layout::Broken},
        {u"signature only"_s, [&](const QString& p) { return put(p, good.first(6)); },
         SevenZipFile::Layout::Broken},
        {u"end header said to be 4 GB long"_s, [&](const QString& p) { return put(p, hugeHeader); },
         SevenZipFile::Layout::Broken},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = dir.filePath(u"a.dsf"_s);
        ASSERT_TRUE(c.write(path));
        SevenZipFile archive(path, Limit);
        EXPECT_EQ(archive.layout(), c.layout);
        QByteArray data;
        // Only the OneFile layout can be decoded here: intact archives of several files or of
        // another method are refused just as broken ones are.
        EXPECT_FALSE(archive.decodeTo(data, 4096));
    }
}

TEST(SevenZipFile, aBombGivesNoMoreThanTheLimitAndBrokenPackedBytesAnError)
{
    QTemporaryDir dir;
    const QString bomb = dir.filePath(u"bomb.dsf"_s);
    writeFile(bomb, sevenZipBytes(u"b.dsf"_s, QByteArray(64 << 20, '\0'), {true, true}));
    SevenZipFile archive(bomb, Limit);
    QByteArray data;
    // Asks for 2^40 bytes of a file of 64 MB of zeros, which packs to very little. The cast comes
    // before the shift because 1 << 40 does not fit an int.
    ASSERT_TRUE(archive.decodeTo(data, qint64(1) << 40));
    EXPECT_EQ(data.size(), Limit);

    // LZMA's first byte is always 0: anything else is refused at once.
    QByteArray broken = sevenZipBytes(u"t.dsf"_s, tileLike(100'000), {});
    // Byte 32 is the first after the fixed-size start header, so it begins the packed stream. The
    // headers stay intact, which is why the layout is still OneFile and only decoding fails.
    broken[32] = '\xFF';
    const QString path = dir.filePath(u"broken.dsf"_s);
    writeFile(path, broken);
    SevenZipFile brokenArchive(path, Limit);
    ASSERT_EQ(brokenArchive.layout(), SevenZipFile::Layout::OneFile);
    QByteArray none;
    EXPECT_FALSE(brokenArchive.decodeTo(none, 4096));
}

TEST(SevenZipFile, anEndHeaderWhoseCountsCannotFitIsBrokenAndNeverHandedOn)
{
    using kv::test::sevenZipAround;
    const auto n = kv::test::sevenZipNumber;
    const QByteArray body(100, 'x');
    constexpr quint64 Lots = 100'000'000;
    // One packed stream, then UnpackInfo with `folders` folders of one BZip2 coder.
    const auto folders = [&](quint64 count) {
        // In order: header, streams info, pack info at position 0 with one stream of 100 bytes
        // (the length of body), then the folders. Only one folder is described whatever count
        // says, so with 10^8 the bytes run out long before the count is met. In the coder, 03 is
        // the length of the method id 04 02 02. An unpacked size of 1000 and one file entry close
        // the header.
        return "\x01\x04\x06"_ba + n(0) + n(1) + "\x09"_ba + n(100) + '\0' + "\x07\x0B"_ba
               + n(count) + '\0' + "\x01\x03\x04\x02\x02"_ba + "\x0C"_ba + n(1000) + '\0' + '\0'
               + "\x05"_ba + n(1) + '\0' + '\0';
    };
    const struct
    {
        const char* name;
        QByteArray header;
        SevenZipFile::Layout layout;
    } cases[] = {
        // The kind of archive of a few hundred bytes that cost 10 GB in a general reader.
        {"10^8 folders", folders(Lots), SevenZipFile::Layout::Broken},
        {"10^8 packed streams", "\x01\x04\x06"_ba + n(0) + n(Lots) + '\0' + '\0' + '\0',
         SevenZipFile::Layout::Broken},
        {"10^8 files", "\x01\x05"_ba + n(Lots) + '\0' + '\0', SevenZipFile::Layout::Broken},
        {"a folder of 10^6 coders",
         "\x01\x04\x07\x0B"_ba + n(1) + '\0' + n(1'000'000) + "\x03\x04\x02\x02"_ba,
         SevenZipFile::Layout::Broken},
        {"a coder of 10^6 streams",
         "\x01\x04\x07\x0B"_ba + n(1) + '\0' + n(1) + "\x13\x04\x02\x02"_ba + n(1'000'000) + n(1),
         SevenZipFile::Layout::Broken},
        // The same shape with counts that fit is another kind, for a general reader.
        {"one BZip2 folder", folders(1), SevenZipFile::Layout::Other},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(u"a.dsf"_s);
        writeFile(path, sevenZipAround(body, c.header));
        SevenZipFile archive(path, Limit);
        // Only the layout is asked for, so body can be filler that no decoder could read.
        EXPECT_EQ(archive.layout(), c.layout);
    }
}

} // namespace
