/*
 * Writes archives with known members, lists them with listArchive() and compares paths, kinds,
 * link targets and sizes. The first test expects the same listing from three formats, the second
 * expects unwanted members to be listed as they are and left to checkMember(), and the last
 * expects an error text for files that cannot be listed. The members and sizes of a listing are
 * parallel lists, so an index in one is valid in the other.
 */
#include "scan/packinstall/archivelisting.h"
#include "support/packbuilder.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

using Kind = TestMember::Kind;

// The files hold 15, 5000 and 14 bytes, which the total below relies on. The non-ASCII name checks
// that paths come back as UTF-8 from every format tried.
const QList<TestMember> packMembers = {
    {"LFPG/", {}, Kind::Folder},
    {"LFPG/Earth nav data/apt.dat", "I\n1000 Version\n", Kind::File},
    {"LFPG/objects/a.obj", QByteArray(5000, 'o'), Kind::File},
    {"LFPG/objects/b.obj", "a.obj", Kind::SymLink},
    {"Aéroport/library.txt", "A\n800\nLIBRARY\n", Kind::File},
};

} // namespace

TEST(ArchiveListing, GivesEachFormatsMembersWithoutUnpacking)
{
    // One set of members for all three formats, so a difference between them shows up as a failure
    // under the format's name.
    for (const char* format : {"zip", "7zip", "tar.gz"}) {
        SCOPED_TRACE(format);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pack.archive"));
        ASSERT_TRUE(writeArchive(path, format, packMembers));
        const ArchiveListing listing = listArchive(path);
        ASSERT_TRUE(listing.error.isEmpty()) << listing.error.toStdString();
        // 7-Zip puts the members without data last: compared by name.
        QMap<QByteArray, std::pair<ArchiveMember, qint64>> byName;
        for (qsizetype i = 0; i < listing.members.size(); ++i) {
            ArchiveMember member = listing.members.at(i);
            // The slash at the end of a folder's path is dropped, so the key is LFPG whether or
            // not the format keeps it.
            if (member.path.endsWith('/'))
                member.path.chop(1);
            byName.insert(member.path, {member, listing.sizes.at(i)});
        }
        // QMap returns its keys sorted, so the expected names are in byte order and not in the
        // order they were written.
        EXPECT_EQ(byName.keys(),
                  (QList<QByteArray>{"Aéroport/library.txt", "LFPG", "LFPG/Earth nav data/apt.dat",
                                     "LFPG/objects/a.obj", "LFPG/objects/b.obj"}));
        EXPECT_EQ(byName.value("LFPG").first.kind, MemberKind::Folder);
        EXPECT_EQ(byName.value("LFPG/Earth nav data/apt.dat").first.kind, MemberKind::File);
        EXPECT_EQ(byName.value("LFPG/objects/b.obj").first.kind, MemberKind::SymLink);
        EXPECT_EQ(byName.value("LFPG/objects/b.obj").first.linkTarget, "a.obj");
        EXPECT_EQ(byName.value("LFPG/objects/a.obj").second, 5000);
        EXPECT_TRUE(listing.sizesKnown);
        // That is 5029 bytes. The folder adds nothing, and neither does the link, although its
        // target is five characters long.
        EXPECT_EQ(listing.unpackedBytes, 5000 + 14 + 15);
    }
}

TEST(ArchiveListing, RefusedKindsAreListedForTheCheck)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.tar.gz"));
    // A tar can hold a FIFO and a hard link. Its members come back in the order written, so they
    // are compared by index here.
    ASSERT_TRUE(writeArchive(path, "tar.gz",
                             {{"P/library.txt", "A\n800\nLIBRARY\n", Kind::File},
                              {"P/pipe", {}, Kind::Fifo},
                              {"P/copy", "P/library.txt", Kind::HardLink},
                              {"../../evil", "x", Kind::File}}));
    const ArchiveListing listing = listArchive(path);
    ASSERT_TRUE(listing.error.isEmpty()) << listing.error.toStdString();
    ASSERT_EQ(listing.members.size(), 4);
    EXPECT_EQ(listing.members.at(1).kind, MemberKind::Fifo);
    EXPECT_EQ(listing.members.at(2).kind, MemberKind::HardLink);
    EXPECT_EQ(listing.members.at(2).linkTarget, "P/library.txt");
    // The path is listed unchanged, with its parent steps. Refusing it is the work of
    // checkMember(), which the next line calls with the archive's top as the pack.
    EXPECT_EQ(listing.members.at(3).path, "../../evil");
    EXPECT_EQ(checkMember(listing.members.at(3), QString()).refusal, MemberRefusal::ParentStep);
}

TEST(ArchiveListing, WhatIsNoArchiveIsNamed)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.zip"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Starts with the signature of a zip member, so the first four bytes alone must not be enough
    // to accept it.
    file.write("PK\x03\x04 not really a zip");
    file.close();
    const QString cut = dir.filePath(QStringLiteral("cut.7z"));
    ASSERT_TRUE(writeArchive(cut, "7zip", packMembers));
    // A 7z archive keeps its list of members at the end, so half a file has lost it though its
    // beginning is intact.
    QFile::resize(cut, QFileInfo(cut).size() / 2);
    // The third path is never created: a file that does not exist must give an error too.
    for (const QString& path : {text, cut, dir.filePath(QStringLiteral("missing.zip"))}) {
        SCOPED_TRACE(path.toStdString());
        const ArchiveListing listing = listArchive(path);
        EXPECT_FALSE(listing.error.isEmpty());
    }
    const ArchiveListing cancelled = listArchive(cut, [] { return true; });
    EXPECT_FALSE(cancelled.error.isEmpty());
}
