/*
 * Checks which export paths are taken from library.txt text, first from bytes in memory through
 * parseLibraryTxt, then from files on disk through readLibraryTxt, which can also be given a byte
 * limit. Both give a LibraryExports, whose header flag, paths, backups and notes the tests
 * compare. Input without a proper header gives no paths but at least one note, while a file cut at
 * the limit keeps its header and early paths and gets exactly one note.
 */
#include "scan/formats/library.h"
#include "support/fixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv::scan;
using kv::test::writeFile;

namespace {

// Copies the views into arrays of their own, in the set's iteration order. The comparisons below
// are therefore sensitive to order: paths must come out as they were first met.
QByteArrayList list(const PathSet& paths)
{
    QByteArrayList all;
    for (const QByteArrayView path : paths)
        all << path.toByteArray();
    return all;
}

TEST(LibraryTxt, everyExportKindCountsAndOtherLinesExportNothing)
{
    const QByteArray text = "A\r\n1200\r\nLIBRARY  \r\n\r\n"
                            "EXPORT\tlib/a.obj\tobjects/a.obj\r\n"
                            "PUBLIC\n"
                            "EXPORT_EXTEND lib/b.obj objects/my b.obj\n"
                            "REGION_DEFINE europe\nREGION europe\n"
                            "EXPORT_EXCLUDE lib/c.fac facades/c.fac\n"
                            "# EXPORT lib/comment.obj x.obj\n"
                            "EXPORT_SEASON sum,win lib/d.for forests/d.for\n"
                            "EXPORT_EXTEND_SEASON win lib/e.for forests/e.for\n"
                            "EXPORT_EXCLUDE_SEASON spr lib/f.for forests/f.for\n"
                            "EXPORT_RATIO 0.5 lib/g.obj objects/g.obj\n"
                            "PRIVATE\nDEPRECATED\n"
                            "EXPORT lib/h.obj objects/h.obj\n"
                            "EXPORT lib/no-real-path.obj\n"
                            "EXPORT_BACKUP lib/stand.obj objects/stand.obj\n"
                            "EXPORT lib/\xe9t\xe9.obj objects/x.obj\n"
                            "EXPORT lib/a.obj objects/again.obj\n"
                            "EXPORT lib/after-latin1.obj objects/y.obj\n";
    const LibraryExports exports = parseLibraryTxt(text);
    EXPECT_TRUE(exports.header);
    // Ten paths remain. The second lib/a.obj adds nothing, the commented line and the export
    // without a real path are dropped, and the backup is listed apart. The Latin-1 bytes stay as
    // they were, and the line after them is still read.
    EXPECT_EQ(list(exports.paths),
              (QByteArrayList{"lib/a.obj", "lib/b.obj", "lib/c.fac", "lib/d.for", "lib/e.for",
                              "lib/f.for", "lib/g.obj", "lib/h.obj", "lib/\xe9t\xe9.obj",
                              "lib/after-latin1.obj"}));
    EXPECT_EQ(list(exports.backups), QByteArrayList{"lib/stand.obj"});
    EXPECT_TRUE(exports.notes.isEmpty());
}

TEST(LibraryTxt, aPathOfAByteOrderMarkKeepsItAndIsNeverEmpty)
{
    // The second literal is split before "a.obj" because a hex escape takes every hex digit that
    // follows, so \xbfa would be read as one escape.
    const LibraryExports exports = parseLibraryTxt("A\n800\nLIBRARY\nEXPORT \xef\xbb\xbf real.obj\n"
                                                   "EXPORT \xef\xbb\xbf"
                                                   "a.obj real.obj\n");
    EXPECT_EQ(list(exports.paths), (QByteArrayList{"\xef\xbb\xbf", "\xef\xbb\xbf"
                                                                   "a.obj"}));
}

TEST(LibraryTxt, withoutItsHeaderNothingIsExported)
{
    // In turn: no header at all, the version line left out, a wrong third line, and empty input.
    for (const QByteArray& text :
         {QByteArray("EXPORT lib/a.obj a.obj\n"),
          QByteArray("A\nLIBRARY\nEXPORT lib/a.obj a.obj\n"),
          QByteArray("A\n800\nNOT A LIBRARY\nEXPORT lib/a.obj a.obj\n"), QByteArray()}) {
        SCOPED_TRACE(text.toStdString());
        const LibraryExports exports = parseLibraryTxt(text);
        EXPECT_FALSE(exports.header);
        EXPECT_TRUE(exports.paths.isEmpty());
        EXPECT_FALSE(exports.notes.isEmpty());
    }
}

TEST(LibraryTxt, aHugeFileIsReadOnItsFirstBytesWithANote)
{
    QTemporaryDir dir;
    QByteArray text = "I\n800\nLIBRARY\n";
    for (int i = 0; i < 2000; ++i)
        text += "EXPORT lib/" + QByteArray::number(i) + ".obj objects/x.obj\n";
    writeFile(dir.filePath(u"library.txt"_s), text);
    const LibraryExports cut = readLibraryTxt(dir.filePath(u"library.txt"_s), 4096);
    EXPECT_TRUE(cut.header);
    // The 14 header bytes and lines of 31 to 33 bytes leave room for about 127 exports in 4096
    // bytes. The wide bounds leave open what becomes of the line cut in two.
    EXPECT_GT(cut.paths.size(), 10);
    EXPECT_LT(cut.paths.size(), 200);
    ASSERT_EQ(cut.notes.size(), 1);
    // Without a limit argument the whole file, about 67 kB, is read, so the default must stay
    // above that.
    EXPECT_EQ(readLibraryTxt(dir.filePath(u"library.txt"_s)).paths.size(), 2000);
    EXPECT_FALSE(readLibraryTxt(dir.filePath(u"none.txt"_s)).header);
}

} // namespace

namespace {

TEST(LibraryTxt, binaryBytesAndAGigabyteFileAreReadBoundedWithoutHarm)
{
    QTemporaryDir dir;
    QByteArray binary(200'000, Qt::Uninitialized);
    // 7919 is odd, so each run of 256 bytes holds every byte value once, NUL and line ends
    // included.
    for (qsizetype i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 7919) % 256);
    writeFile(dir.filePath(u"binary.txt"_s), binary);
    const LibraryExports fromBinary = readLibraryTxt(dir.filePath(u"binary.txt"_s));
    EXPECT_FALSE(fromBinary.header);
    EXPECT_TRUE(fromBinary.paths.isEmpty());

    // A header, an export, then a gigabyte of nothing (sparse: it takes no room on the disk).
    const QString huge = dir.filePath(u"huge.txt"_s);
    writeFile(huge, "A\n800\nLIBRARY\nEXPORT lib/a.obj a.obj\n");
    {
        QFile file(huge);
        // ReadWrite keeps the text already written, where WriteOnly alone would truncate it. The
        // block closes the file before it is read back.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(qint64(1024) * 1024 * 1024));
    }
    QElapsedTimer clock;
    clock.start();
    const LibraryExports fromHuge = readLibraryTxt(huge);
    EXPECT_LT(clock.elapsed(), 20'000);
    EXPECT_EQ(list(fromHuge.paths), QByteArrayList{"lib/a.obj"});
    // Must stop the test on failure, since constFirst() needs a list that is not empty.
    ASSERT_EQ(fromHuge.notes.size(), 1);
    EXPECT_TRUE(fromHuge.notes.constFirst().contains(u"64"_s));
}

} // namespace
