/*
 * Follows an install through its steps: listInstall turns the text of the pack list and the
 * folders on disk into entries, readPacks fills in each entry's facts and the warnings, and
 * installFingerprint sums up the result. The steps run in that order on one Install, which
 * readPacks changes in place. Each test works on a temporary X-Plane folder, except the one on
 * path texts, which needs no disk.
 */
#include "scan/install/install.h"
#include "support/fixtures.h"
#include "support/packbuilder.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv::scan;
using kv::test::dis;
using kv::test::en;
using kv::test::writeFile;

namespace {

// The same answers are expected on every system, so a Windows path is absolute on Linux too. A
// drive letter counts only with a slash or backslash after it: on Windows, C:relative starts from
// the current folder of drive C.
TEST(IsAbsolutePathText, isTrueFromARootOrADriveOnly)
{
    const struct
    {
        const char* path;
        bool absolute;
    } cases[] = {
        {"/opt/X-Plane 12/Resources/plugins/x/", true},
        {"\\\\server\\share\\", true},
        {"C:\\X-Plane 12\\Resources\\", true},
        {"D:/X-Plane/", true},
        {"Custom Scenery/LFPG/", false},
        {"C:relative", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isAbsolutePathText(QString::fromUtf8(c.path)), c.absolute) << c.path;
}

// The entries in the file's order with their state and folder, then the folders the file lacks;
// the global airports token has no folder.
TEST(ListInstall, givesTheEntriesThenTheFoldersTheFileLacks)
{
    const kv::test::XPlaneFolder xp;
    for (const QString& name : {u"Listed"_s, u"Off"_s, u"New Pack"_s, u".hidden"_s})
        ASSERT_TRUE(QDir().mkpath(xp.pack(name)));
    const QString text =
        kv::test::spack({en(u"listed"_s), dis(u"Off"_s), u"SCENERY_PACK *GLOBAL_AIRPORTS*"_s,
                         u"SCENERY_PACK /abs/Elsewhere/"_s});
    const Install install = listInstall(text, xp.dir.path());
    // Four entries from the file and one folder it lacks; the at() calls below need all five.
    ASSERT_EQ(install.packs.size(), 5);
    const InstalledPack& listed = install.packs.at(0);
    EXPECT_EQ(listed.line, en(u"listed"_s));
    EXPECT_EQ(listed.name, u"listed"_s);
    EXPECT_TRUE(listed.enabled);
    EXPECT_FALSE(listed.isNew);
    // Built from the file's spelling, "listed", though the folder on disk is "Listed".
    EXPECT_EQ(listed.folder, QDir(xp.dir.path()).filePath(u"Custom Scenery/listed/"_s));
    EXPECT_FALSE(install.packs.at(1).enabled);
    EXPECT_TRUE(install.packs.at(2).folder.isEmpty());
    // An absolute entry is taken as written, without the install's path before it.
    EXPECT_EQ(install.packs.at(3).folder, u"/abs/Elsewhere/"_s);
    // "Listed" is the file's "listed" in another case; the hidden folder is left out.
    const InstalledPack& added = install.packs.at(4);
    // A folder the file lacks gets the line it would have there as an enabled entry.
    EXPECT_EQ(added.line, en(u"New Pack"_s));
    EXPECT_TRUE(added.isNew);
    EXPECT_TRUE(added.enabled);
}

// A pack unpacked inside a folder of its own is named with the fix; a folder that X-Plane reads,
// or whose inside is no single pack, is not.
TEST(ReadPacks, aPackInAFolderTooManyIsNamedWithTheFix)
{
    // Only the first two cases expect a fix; in the second, neither the readme nor the __MACOSX
    // folder counts as another candidate. Each other case breaks one condition: the outer folder
    // already holds what X-Plane reads, there are two inner packs, the inner folder holds nothing
    // of a pack, or "Earth nav data" is a file and not a folder.
    const struct
    {
        const char* name;
        QStringList files; // under the entry's folder
        // The inner folder's name, or empty when no warning is expected.
        QString nested;
    } cases[] = {
        {"a pack inside", {u"LFPG/Earth nav data/apt.dat"_s}, u"LFPG"_s},
        {"a library inside, a readme beside",
         {u"Lib v2/library.txt"_s, u"Lisez-moi.txt"_s, u"__MACOSX/._x"_s},
         u"Lib v2"_s},
        {"Earth nav data at the top too", {u"Earth nav data/x"_s, u"LFPG/Earth nav data/x"_s}, {}},
        {"library.txt at the top too", {u"library.txt"_s, u"LFPG/library.txt"_s}, {}},
        {"two folders", {u"LFPG/Earth nav data/x"_s, u"LFPO/Earth nav data/x"_s}, {}},
        {"a folder that is no pack", {u"textures/a.dds"_s}, {}},
        {"a file named Earth nav data inside", {u"LFPG/Earth nav data"_s}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, or the files of one would still lie under Outer in the next.
        const kv::test::XPlaneFolder xp;
        for (const QString& file : c.files)
            writeFile(xp.pack(u"Outer"_s) + u'/' + file, "x\n");
        Install install = listInstall(kv::test::spack({en(u"Outer"_s)}), xp.dir.path());
        // Works without a cache too: every file is then read from disk.
        ASSERT_TRUE(readPacks(install, {}, nullptr));
        ASSERT_EQ(install.packs.size(), 1);
        EXPECT_EQ(install.packs.constFirst().facts.nestedPack, c.nested);
        if (c.nested.isEmpty()) {
            EXPECT_TRUE(install.warnings.isEmpty()) << install.warnings.join(u'\n').toStdString();
        } else {
            ASSERT_EQ(install.warnings.size(), 1);
            // Compared whole, so a change to the wording has to be made here as well. For the
            // first case the path in it reads Outer/LFPG.
            EXPECT_EQ(
                install.warnings.constFirst(),
                u"« Outer » : pack dans un dossier de trop : X-Plane ne le voit pas. Remonter "
                u"le contenu de « Outer/"_s
                    + c.nested
                    + u" » d'un niveau, dans « Outer » : « Installer des packs… » sur ce dossier "
                      u"le fait, l'ancien rangé."_s);
        }
    }
}

// The fingerprint follows every input the slot depends on, and nothing else.
TEST(InstallFingerprint, changesWithTheFileTheEntriesAndTheirFiles)
{
    const kv::test::XPlaneFolder xp;
    writeFile(xp.pack(u"A/Earth nav data/+40+000/+48+002.dsf"_s),
              kv::test::dsfBytes({true, {}, 0}));
    writeFile(xp.pack(u"Lib/library.txt"_s), kv::test::LibraryTxt);
    // Lists and reads everything again with an empty cache, so that a difference between two calls
    // can come only from the text or the disk, not from something remembered.
    const auto fingerprint = [&](const QString& text) {
        Install install = listInstall(text, xp.dir.path());
        DsfCache cache;
        EXPECT_TRUE(readPacks(install, {}, &cache));
        return installFingerprint(install);
    };
    const QString text = kv::test::spack({en(u"A"_s), en(u"Lib"_s)});
    const QByteArray first = fingerprint(text);
    // Two empty fingerprints would be equal, and the next check would pass for nothing.
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(fingerprint(text), first);
    EXPECT_NE(fingerprint(kv::test::spack({en(u"A"_s), dis(u"Lib"_s)})), first);
    // The added line changes the file's size, so the change does not hang on the clock having
    // moved on since the first write.
    writeFile(xp.pack(u"Lib/library.txt"_s), kv::test::LibraryTxt + "EXPORT b.obj b.obj\n");
    const QByteArray library = fingerprint(text);
    EXPECT_NE(library, first);
    writeFile(xp.pack(u"A/Earth nav data/+40+000/+48+003.dsf"_s),
              kv::test::dsfBytes({true, {}, 0}));
    // Compared with library, not first: the longer library.txt is still on disk, so the result
    // would differ from first even if the new DSF went unnoticed.
    EXPECT_NE(fingerprint(text), library);
}

} // namespace
