/*
 * Compares a direct reading of a zip's central directory with what libarchive finds by walking the
 * archive. walked() and read() write both results in one text form, so that they can be compared
 * as lists. The tests read single members through their directory entries, check that the listing
 * falls back to libarchive when the directory is not enough, and cover the encoding of names. The
 * last one lowers a size in the directory and expects the reading to stop there. Several tests
 * change the archive's bytes in memory and read them through a QBuffer.
 */
#include "scan/packinstall/archivelisting.h"
#include "scan/packinstall/zipdirectory.h"
#include "support/fixtures.h"
#include "support/packbuilder.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

namespace {

using Kind = TestMember::Kind;

// What libarchive lists walking the whole archive, as (path, kind, size).
QStringList walked(const QString& path)
{
    QString error;
    const ArchiveReader reader = openArchive(path, error);
    QStringList seen;
    archive_entry* entry = nullptr;
    // Ends at the first result other than ARCHIVE_OK, and gives an empty list when the archive
    // could not be opened.
    while (reader && archive_read_next_header(reader.get(), &entry) == ARCHIVE_OK) {
        const ArchiveMember member = memberOf(entry);
        // Other kinds count as 0, so a size that a format may note for a folder does not matter.
        const qint64 size = member.kind == MemberKind::File ? archive_entry_size(entry) : 0;
        seen << u"%1 %2 %3"_s.arg(QString::fromUtf8(member.path)).arg(int(member.kind)).arg(size);
    }
    return seen;
}

QStringList read(const QList<ZipEntry>& entries)
{
    // Must keep the format used in walked(), as the two lists are compared as text.
    QStringList seen;
    for (const ZipEntry& entry : entries)
        seen << u"%1 %2 %3"_s.arg(QString::fromUtf8(entry.member.path))
                    .arg(int(entry.member.kind))
                    .arg(entry.size);
    return seen;
}

std::function<bool(QByteArrayView)> appendTo(QByteArray& out)
{
    // Holds a reference to out, which must therefore outlive the returned function.
    return [&out](QByteArrayView bytes) {
        out.append(bytes);
        return true;
    };
}

std::optional<QList<ZipEntry>> directoryOf(const QString& path)
{
    // An unopened file and a directory that was not accepted both give nullopt, so the caller
    // cannot tell them apart.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return readZipDirectory(file);
}

} // namespace

TEST(ZipDirectory, listsWhatAWalkOfTheArchiveListsAndReadsEachMemberAlone)
{
    // 70,000 members exceed the 65,535 that the 16-bit count in a zip's end record can express.
    // Each file contains its own number, so a member read from a wrong offset is noticed.
    QList<TestMember> many;
    for (int i = 0; i < 70'000; ++i)
        many.append({"P/t/" + QByteArray::number(i) + ".ter", QByteArray::number(i)});
    const struct
    {
        const char* what;
        const char* format;
        QList<TestMember> members;
    } cases[] = {
        {"deflated",
         "zip",
         {{"LFPG/", {}, Kind::Folder},
          {"LFPG/Earth nav data/apt.dat", "I\n1000 Version\n"},
          {"LFPG/Aéroport été/lisez-moi.txt", noise(100'000)},
          {"LFPG/empty.txt", {}}}},
        {"stored", "zipstore", {{"P/library.txt", LibraryTxt}, {"P/a.bin", noise(300'000)}}},
        {"more members than 16 bits count", "zipstore", many},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"a.zip"_s);
        ASSERT_TRUE(writeArchive(path, c.format, c.members));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::optional<QList<ZipEntry>> entries = readZipDirectory(file);
        ASSERT_TRUE(entries);
        // Order matters as well as content: the directory must list the members in the order of
        // the walk.
        EXPECT_EQ(read(*entries), walked(path));
        // Members read alone, from the last: each its own bytes.
        for (qsizetype i = entries->size() - 1; i >= std::max<qsizetype>(0, entries->size() - 50);
             --i) {
            // Reads at most 50 entries: with 70,000 members, i goes from 69,999 down to 69,950.
            // Going backwards shows that a read does not depend on the one before it having left
            // the file at the right place.
            const ZipEntry& entry = entries->at(i);
            if (entry.member.kind != MemberKind::File)
                continue;
            QByteArray out;
            // An empty string means success. The same open file serves the directory and all the
            // members.
            EXPECT_EQ(readZipMember(file, entry, appendTo(out)), QString());
            const auto member =
                std::find_if(c.members.begin(), c.members.end(),
                             [&](const TestMember& m) { return m.path == entry.member.path; });
            // Must hold before the next line dereferences the iterator.
            ASSERT_NE(member, c.members.end());
            EXPECT_EQ(out, member->content);
        }
        // The listing takes the directory's word, sizes included.
        const ArchiveListing listing = listArchive(path);
        EXPECT_EQ(listing.members.size(), entries->size());
        // A filled zip list shows that the listing was made from the directory; the test below
        // expects it empty when libarchive did the work.
        EXPECT_EQ(listing.zip.size(), entries->size());
    }
}

TEST(ZipDirectory, whatTheDirectoryCannotTellIsLeftToLibarchive)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(u"link.zip"_s);
    // A zip stores a link's target as the member's data, so the directory alone cannot give it.
    ASSERT_TRUE(writeArchive(
        link, "zip", {{"P/library.txt", LibraryTxt}, {"P/b.txt", "library.txt", Kind::SymLink}}));
    EXPECT_FALSE(directoryOf(link));
    // libarchive still lists it, the link's target included.
    const ArchiveListing listing = listArchive(link);
    EXPECT_TRUE(listing.zip.isEmpty());
    ASSERT_EQ(listing.members.size(), 2);
    EXPECT_EQ(listing.members.at(1).linkTarget, "library.txt");

    const QString garbage = dir.filePath(u"garbage.zip"_s);
    // Begins like a zip member, but noise follows where a directory should be.
    writeFile(garbage, "PK\x03\x04" + noise(5000));
    EXPECT_FALSE(directoryOf(garbage));
    // A cut archive: its end record is gone.
    const QString whole = dir.filePath(u"whole.zip"_s);
    ASSERT_TRUE(writeArchive(whole, "zip", {{"P/library.txt", LibraryTxt}}));
    const QByteArray bytes = readFile(whole);
    const QString cut = dir.filePath(u"cut.zip"_s);
    // The end record takes at least 22 bytes at the very end, so cutting 10 leaves it incomplete.
    writeFile(cut, bytes.left(bytes.size() - 10));
    EXPECT_FALSE(directoryOf(cut));
}

TEST(ZipDirectory, namesNotMarkedUtf8AreReadAsUtf8WhenTheyAreElseAsIbm437)
{
    const struct
    {
        const char* what;
        // Each variant is ten bytes long, like the name it replaces, so no length or offset in the
        // archive has to change. The byte 0x82 alone is not valid UTF-8 and is read as é in IBM
        // 437, while 0xC3 0xA9 is é in UTF-8.
        QByteArray stored; // in place of "Aeerodrome", unmarked
        QString read;
    } cases[] = {
        {"IBM 437, as Windows writes it", "A\x82\x82rodrome", u"Aéérodrome"_s},
        {"UTF-8 without the mark", "A\xc3\xa9rodrome", u"Aérodrome"_s},
        {"plain ASCII", "Aeerodrome", u"Aeerodrome"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"a.zip"_s);
        ASSERT_TRUE(writeArchive(path, "zipstore", {{"Aeerodrome/library.txt", LibraryTxt}}));
        QByteArray bytes = readFile(path);
        // Both the member's own header and the directory's entry name it.
        ASSERT_EQ(bytes.count("Aeerodrome"), 2);
        bytes.replace("Aeerodrome", c.stored);
        // Reads the altered bytes straight from memory. The buffer points to bytes and does not
        // copy it, so bytes must stay alive and unchanged while it is in use.
        QBuffer file(&bytes);
        file.open(QIODevice::ReadOnly);
        const std::optional<QList<ZipEntry>> entries = readZipDirectory(file);
        ASSERT_TRUE(entries);
        ASSERT_EQ(entries->size(), 1);
        EXPECT_EQ(QString::fromUtf8(entries->constFirst().member.path), c.read + u"/library.txt"_s);
    }
}

TEST(ZipDirectory, aMemberLargerThanItsDeclaredSizeStopsThere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.zip"_s);
    // Compressed and stored members are both tried, as the limit must hold with and without
    // inflating.
    for (const char* format : {"zip", "zipstore"}) {
        SCOPED_TRACE(format);
        ASSERT_TRUE(writeArchive(path, format, {{"P/a.bin", noise(200'000)}}));
        QByteArray bytes = readFile(path);
        // The directory's entry says 1,000 bytes.
        const qsizetype at = bytes.lastIndexOf(QByteArray("PK\x01\x02", 4));
        ASSERT_GE(at, 0);
        // The unpacked size is at offset 24 of the entry. The packed size at offset 20 stays as it
        // was, so all the data is still there to be read and 200,000 bytes meet a declared 1000.
        bytes.replace(at + 24, 4, le32(1000));
        QBuffer file(&bytes);
        file.open(QIODevice::ReadOnly);
        const std::optional<QList<ZipEntry>> entries = readZipDirectory(file);
        ASSERT_TRUE(entries);
        ASSERT_EQ(entries->size(), 1);
        EXPECT_EQ(entries->constFirst().size, 1000);
        QByteArray out;
        // The excess must be reported as an error, not cut off silently. The sink may have
        // received a part by then, but never more than the declared size.
        EXPECT_NE(readZipMember(file, entries->constFirst(), appendTo(out)), QString());
        EXPECT_LE(out.size(), 1000);
    }
}
