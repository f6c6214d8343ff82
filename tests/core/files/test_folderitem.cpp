/*
 * Checks how a path text becomes a folder item and how an item is written back as text, in the
 * Windows and the POSIX style. The Windows cases run over a table of made-up drives, each mapped
 * to a folder in a temporary directory, so they need no real drives. The rest covers links,
 * extensions, showing an item in its folder and the folder a dialog starts in. Most tests get
 * their item from GetFitemAbsPath and then ask it, or a helper, for the result.
 */
#include "core/files/folderitem.h"
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::writeFile;

namespace {

// A Windows drive table on fake drives: each drive is a temporary folder.
class FakeDrives
{
public:
    FakeDrives()
    {
        writeFile(path(u"c/Users/Pat/X-Plane/Custom Scenery/scenery_packs.ini"_s), "x");
        writeFile(path(u"c2/only2.txt"_s), "x");
        writeFile(path(u"vm/x"_s), "x");
        writeFile(path(u"d/file"_s), "x");
        // Drive A: needs a folder that exists but has nothing in it; the folder "gone" is
        // deliberately not made.
        QDir().mkpath(path(u"a"_s));
        context.style = PathStyle::Windows;
        // The order is part of the test: the share has to be at index 1, and the first C: has to
        // come before the second, since the cases below depend on which is tried first.
        context.drives = {
            {u"A:"_s, path(u"a"_s)},
            {u"vm"_s, path(u"vm"_s)}, // a virtual-machine share at index 1 is skipped
            {u"C:"_s, path(u"c"_s)},
            {u"D:"_s, path(u"d"_s), false, true}, // hidden
            {u"C:"_s, path(u"c2"_s)},             // a second drive of the same name
            {u"E:"_s, path(u"gone"_s)},           // its folder does not exist
        };
    }
    QString path(const QString& relative) const { return dir.filePath(relative); }

    QTemporaryDir dir;
    PathContext context;
};

struct PathCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    QString text;
    QString expected; // fake-drive-relative path, or "nil"
};

class WindowsPathTest : public ::testing::TestWithParam<PathCase>
{
protected:
    // Built once for the whole suite, since the cases just look paths up and leave the drives
    // unchanged.
    static FakeDrives* drives;
    static void SetUpTestSuite() { drives = new FakeDrives; }
    static void TearDownTestSuite() { delete drives; }
};
FakeDrives* WindowsPathTest::drives = nullptr;

TEST_P(WindowsPathTest, resolvesOverTheDriveTable)
{
    const MaybeItem item = GetFitemAbsPath(GetParam().text, false, drives->context);
    // The path in the message is read just when the check fails, which is when there is an item to
    // read it from.
    if (GetParam().expected == u"nil") {
        EXPECT_FALSE(item.has_value()) << item->fsPath().toStdString();
        return;
    }
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->fsPath(), drives->path(GetParam().expected));
}

// One trailing backslash is dropped before the names are looked at, so "C:\Users\\" still ends in
// an empty name and gives nil. The last name may be missing, but the folders before it must exist.
// With two drives called C:, the one that holds the last name wins: only2.txt is found in c2,
// while none.txt is in neither and falls back to the first, c.
INSTANTIATE_TEST_SUITE_P(
    Paths, WindowsPathTest,
    ::testing::Values(
        PathCase{"existingFile", u"C:\\Users\\Pat\\X-Plane\\Custom Scenery\\scenery_packs.ini"_s,
                 u"c/Users/Pat/X-Plane/Custom Scenery/scenery_packs.ini"_s},
        PathCase{"oneTrailingBackslashDropped", u"C:\\Users\\Pat\\"_s, u"c/Users/Pat"_s},
        PathCase{"driveAlone", u"C:"_s, u"c"_s}, PathCase{"driveWithBackslash", u"C:\\"_s, u"c"_s},
        PathCase{"driveLetterInAnyCase", u"c:\\Users"_s, u"c/Users"_s},
        PathCase{"missingLastNameInExistingFolder", u"C:\\Users\\new.txt"_s, u"c/Users/new.txt"_s},
        PathCase{"missingMiddleFolder", u"C:\\Nope\\file.txt"_s, u"nil"_s},
        PathCase{"leadingBackslash", u"\\Users\\Pat"_s, u"nil"_s},
        PathCase{"networkPath", u"\\\\server\\share\\x"_s, u"nil"_s},
        PathCase{"emptyText", u""_s, u"nil"_s},
        PathCase{"emptyMiddleComponent", u"C:\\Users\\\\Pat"_s, u"nil"_s},
        PathCase{"emptyFinalAfterOneDroppedBackslash", u"C:\\Users\\\\"_s, u"nil"_s},
        PathCase{"vmAtIndexOneSkipped", u"vm\\x"_s, u"nil"_s},
        PathCase{"hiddenDriveSkipped", u"D:\\file"_s, u"nil"_s},
        PathCase{"unknownDrive", u"Z:\\file"_s, u"nil"_s},
        PathCase{"driveFolderMissing", u"E:\\x"_s, u"nil"_s},
        PathCase{"laterDriveHoldsTheFinalName", u"C:\\only2.txt"_s, u"c2/only2.txt"_s},
        PathCase{"firstMatchingDriveIsTheFallback", u"C:\\none.txt"_s, u"c/none.txt"_s},
        // Found by fuzzing: a slash inside a name named an item the written path did not.
        PathCase{"forwardSlashInAName", u"D:\\/"_s, u"nil"_s},
        PathCase{"forwardSlashesOnly", u"C:/Users/Pat"_s, u"nil"_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowsPathText, isWrittenWithTheDriveNameAndBackslashes)
{
    FakeDrives drives;
    // The text says "c:", but the paths written below say "C:", as the name comes from the drive
    // table.
    const MaybeItem folder = GetFitemAbsPath(u"c:\\Users\\Pat"_s, false, drives.context);
    ASSERT_TRUE(folder);
    EXPECT_EQ(AbsPath_f(*folder, false), u"C:\\Users\\Pat"_s);
    // The second argument asks for a separator at the end, which a folder gets.
    EXPECT_EQ(AbsPath_f(*folder, true), u"C:\\Users\\Pat\\"_s);
    const FolderItem file = folder->child(u"X-Plane"_s, false)
                                .child(u"Custom Scenery"_s, false)
                                .child(u"scenery_packs.ini"_s, false);
    // A file gets no separator at the end even when one is asked for.
    EXPECT_EQ(AbsPath_f(file, true),
              u"C:\\Users\\Pat\\X-Plane\\Custom Scenery\\scenery_packs.ini"_s);
    const MaybeItem drive = GetFitemAbsPath(u"C:"_s, false, drives.context);
    ASSERT_TRUE(drive);
    // A drive is the top: it has no parent, and going up from Pat through Users ends at C:.
    EXPECT_FALSE(drive->parent().has_value());
    EXPECT_EQ(AbsPath_f(*drive, false), u"C:"_s);
    EXPECT_EQ(AbsPath_f(*drive, true), u"C:\\"_s);
    EXPECT_EQ(folder->parent()->parent()->name(), u"C:"_s);
}

class PosixPathTest : public ::testing::Test
{
protected:
    void SetUp() override { writeFile(dir.filePath(u"Custom Scenery/scenery_packs.ini"_s), "x"); }
    // Joins the texts as they are, so a leading slash in the argument gives the "//" that one case
    // needs, and a trailing slash is kept.
    QString abs(const QString& relative) const { return dir.path() + u'/' + relative; }
    QTemporaryDir dir;
    // The POSIX style uses the same kind of table, with a single drive named "/" that is the root
    // folder.
    PathContext posix{PathStyle::Posix, {{u"/"_s, u"/"_s}}};
};

TEST_F(PosixPathTest, resolvesLikeTheWindowsFormWithSlashes)
{
    const auto resolve = [&](const QString& text) { return GetFitemAbsPath(text, false, posix); };
    const QString ini = abs(u"Custom Scenery/scenery_packs.ini"_s);

    ASSERT_TRUE(resolve(ini));
    EXPECT_EQ(resolve(ini)->fsPath(), ini);
    ASSERT_TRUE(resolve(abs(u"Custom Scenery/"_s)));
    EXPECT_EQ(resolve(abs(u"Custom Scenery/"_s))->fsPath(), abs(u"Custom Scenery"_s));
    ASSERT_TRUE(resolve(abs(u"Custom Scenery/new.ini"_s)));
    // As on Windows, a missing last name in an existing folder gives an item, one that does not
    // exist yet. A missing folder on the way gives none.
    EXPECT_FALSE(resolve(abs(u"Custom Scenery/new.ini"_s))->exists());
    EXPECT_FALSE(resolve(abs(u"Nope/scenery_packs.ini"_s)));
    EXPECT_FALSE(resolve(abs(u"/Custom Scenery/scenery_packs.ini"_s))); // "//" in the middle
    EXPECT_FALSE(resolve(u"Custom Scenery/scenery_packs.ini"_s));       // relative
    EXPECT_FALSE(resolve(u""_s));

    const MaybeItem root = resolve(u"/"_s);
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->isDrive());
    EXPECT_EQ(AbsPath_f(*root, true), u"/"_s);
}

TEST_F(PosixPathTest, pathTextRoundTrips)
{
    const QString folderText = abs(u"Custom Scenery"_s);
    const MaybeItem folder = GetFitemAbsPath(folderText, false, posix);
    ASSERT_TRUE(folder);
    EXPECT_EQ(AbsPath_f(*folder, false), folderText);
    EXPECT_EQ(AbsPath_f(*folder, true), folderText + u'/');
    const FolderItem file = folder->child(u"scenery_packs.ini"_s, false);
    EXPECT_EQ(AbsPath_f(file, true), folderText + u"/scenery_packs.ini"_s);
}

TEST_F(PosixPathTest, shortcutsAreFollowedOnlyWhenAsked)
{
    const QString target = abs(u"Custom Scenery/scenery_packs.ini"_s);
    ASSERT_TRUE(QFile::link(target, abs(u"link.ini"_s)));
    // A symbolic link can be made to a target that does not exist, which gives the broken link
    // used below.
    ASSERT_TRUE(QFile::link(abs(u"gone.ini"_s), abs(u"broken.ini"_s)));

    const MaybeItem link = GetFitemAbsPath(abs(u"link.ini"_s), false, posix);
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->isShortcut());
    // With true the item is the link's target; with false, as above, it is the link itself.
    const MaybeItem resolved = GetFitemAbsPath(abs(u"link.ini"_s), true, posix);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->fsPath(), target);
    EXPECT_EQ(GetItemMoT_f(link, true)->fsPath(), target);
    EXPECT_EQ(GetItemMoT_f(link, false)->fsPath(), abs(u"link.ini"_s));

    const MaybeItem broken = GetFitemAbsPath(abs(u"broken.ini"_s), false, posix);
    ASSERT_TRUE(broken);
    // A link whose target is gone cannot be followed, so the link itself comes back instead of no
    // item.
    EXPECT_EQ(GetItemMoT_f(broken, true)->fsPath(), abs(u"broken.ini"_s));

    EXPECT_FALSE(PasNil_Existe_Alias(std::nullopt, true));
    EXPECT_FALSE(PasNil_Existe_Alias(GetFitemAbsPath(abs(u"missing"_s), false, posix), true));
    // Following a broken link finds nothing, so this is false, although the link file is there, as
    // the next check shows.
    EXPECT_FALSE(PasNil_Existe_Alias(broken, true));
    EXPECT_TRUE(PasNil_Existe_Alias(broken, false)); // the link file itself is there
    EXPECT_TRUE(PasNil_Existe_Alias(link, true));
    EXPECT_TRUE(PasNil_Existe_Alias(resolved, true));
}

TEST(FolderItemKinds, aLinkToAFolderIsAShortcutNotAFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"real"_s));
    ASSERT_TRUE(QFile::link(dir.filePath(u"real"_s), dir.filePath(u"alias"_s)));
    // Without a context argument, the path is resolved over the system's own drives.
    const MaybeItem base = GetFitemAbsPath(dir.path(), false);
    ASSERT_TRUE(base);
    EXPECT_TRUE(DossPasPack_f(base->child(u"real"_s, false)));
    // Whether the alias counts as a folder depends on the second argument of child(): kept as a
    // link it does not, followed to its target it does.
    EXPECT_FALSE(DossPasPack_f(base->child(u"alias"_s, false)));
    EXPECT_TRUE(DossPasPack_f(base->child(u"alias"_s, true)));
    EXPECT_FALSE(IsPackage_f(*base));
}

struct ExtensionCase
{
    QString name;
    QString expected;
};

TEST(Extension, isTheDotAndTheLettersAfterTheLastDot)
{
    // A dot that opens the name does not start an extension, so ".profile" has none. In "..x" the
    // last dot is the second character, so it does. A dot at the end gives just the dot, and the
    // case is kept.
    const ExtensionCase cases[] = {
        {u"notes.txt"_s, u".txt"_s}, {u"archive.tar.gz"_s, u".gz"_s},
        {u"README"_s, u""_s},        {u".profile"_s, u""_s},
        {u"name."_s, u"."_s},        {u"..x"_s, u".x"_s},
        {u"A.TXT"_s, u".TXT"_s},
    };
    const FolderItem base = FolderItem::forDrive({u"/"_s, u"/"_s}, PathStyle::Posix);
    // The items need not exist on disk, as the extension is taken from the name alone.
    for (const ExtensionCase& c : cases)
        EXPECT_EQ(Extension_f(base.child(c.name, false)), c.expected) << c.name.toStdString();
}

// Notes the calls in order in place of opening a file manager, so a test can compare both which
// call was made and for what path.
class RecordingRevealer final : public Revealer
{
public:
    void revealInFolder(const FolderItem& item) override { calls << u"reveal:"_s + item.fsPath(); }
    void openFolder(const FolderItem& folder) override { calls << u"open:"_s + folder.fsPath(); }
    QStringList calls;
};

TEST(RevealEltFinder, revealsAnItemInItsFolderAndOpensADrive)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(u"a.txt"_s), "x");
    RecordingRevealer revealer;
    const MaybeItem file = GetFitemAbsPath(dir.filePath(u"a.txt"_s), false);
    ASSERT_TRUE(file);
    RevealEltFinder(*file, revealer);
    // The root is a drive with no folder around it to be shown in, so it is opened instead.
    RevealEltFinder(*GetFitemAbsPath(u"/"_s, false), revealer);
    EXPECT_EQ(revealer.calls, (QStringList{u"reveal:"_s + file->fsPath(), u"open:/"_s}));
}

TEST(DialogStartFolder, opensInAFolderInTheFolderOfAFileOrInDocuments)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(u"sub/a.txt"_s), "x");
    const MaybeItem folder = GetFitemAbsPath(dir.filePath(u"sub"_s), false);
    const MaybeItem file = GetFitemAbsPath(dir.filePath(u"sub/a.txt"_s), false);
    const MaybeItem notYet = GetFitemAbsPath(dir.filePath(u"sub/new.txt"_s), false);
    // A folder is used itself. A file, whether it exists or is still to be saved, gives the folder
    // it is in.
    EXPECT_EQ(dialogStartFolder(folder).fsPath(), folder->fsPath());
    EXPECT_EQ(dialogStartFolder(file).fsPath(), folder->fsPath());
    EXPECT_EQ(dialogStartFolder(notYet).fsPath(), folder->fsPath());

    ASSERT_TRUE(QDir(dir.path()).mkdir(u"Documents"_s));
    // With no item to start from, the second argument says where Documents is, so the test does
    // not depend on the user's own folder.
    EXPECT_EQ(dialogStartFolder(std::nullopt, dir.filePath(u"Documents"_s)).fsPath(),
              dir.filePath(u"Documents"_s));
    // Without a Documents folder the dialog opens where the program is.
    EXPECT_EQ(dialogStartFolder(std::nullopt, dir.filePath(u"NoDocuments"_s)).fsPath(),
              RetDossCetApp().fsPath());
}

TEST(RetDossCetApp, isTheFolderOfTheRunningProgram)
{
    // The program's directory goes through cleanPath so that both sides are written in the same
    // form.
    EXPECT_EQ(RetDossCetApp().fsPath(), QDir::cleanPath(QCoreApplication::applicationDirPath()));
    EXPECT_TRUE(RetDossCetApp().isFolder());
}

} // namespace
