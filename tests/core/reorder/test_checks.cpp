/*
 * Tests the two reports on a scenery list: TestModelScen names packs listed more than once, and
 * TestFolderScen compares the listed packs with the folders on disk in both directions. Lists are
 * built with tabbed(), and the expected reports from a Localisation heading plus one item() per
 * name; an empty report means nothing was found. The folder tests work on a temporary directory
 * that they fill before calling folder(). loadsAsFolder is checked apart from the disk, on plain
 * facts about an entry.
 */
#include "core/reorder/checks.h"
#include "core/text/localisation.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::dis;
using kv::test::en;
using kv::test::writeFile;

namespace {

// The checks take the lines of a list joined by tabs, not by newlines.
QString tabbed(const QStringList& lines)
{
    return lines.join(u'\t');
}

QString item(const QString& name)
{
    return u"\n - "_s + name;
}

TEST(TestModelScen, listsEachRepeatedNameOnceInSortedOrder)
{
    // A occurs three times, once through dis(), and is still reported once; B occurs twice and C
    // once, so C is left out. The header and empty lines do not count as names.
    const QString lines = tabbed({u"I"_s, u"1000 Version"_s, u"SCENERY"_s, en(u"A"_s), en(u"B"_s),
                                  dis(u"A"_s), u""_s, en(u"C"_s), en(u"B"_s), en(u"A"_s)});
    EXPECT_EQ(TestModelScen(lines),
              Localisation::Txt_ScenPlusDuneFois() + item(u"A"_s) + item(u"B"_s));
}

TEST(TestModelScen, namesDifferingOnlyInCaseAreOneName)
{
    const QString report = TestModelScen(tabbed({en(u"a"_s), en(u"Z"_s), en(u"A"_s)}));
    EXPECT_EQ(report, Localisation::Txt_ScenPlusDuneFois() + item(u"A"_s));
}

TEST(TestModelScen, nothingToReport)
{
    // The D:/x/ line stands here twice and still is not reported as a repeated name.
    EXPECT_EQ(TestModelScen(tabbed({u"SCENERY_PACK *GLOBAL_AIRPORTS*"_s, u"SCENERY_PACK D:/x/"_s,
                                    u"SCENERY_PACK D:/x/"_s})),
              u""_s);
    EXPECT_EQ(TestModelScen(tabbed({en(u"A"_s), en(u"B"_s)})), u""_s);
    EXPECT_EQ(TestModelScen(QString()), u""_s);
}

class TestFolderScenTest : public ::testing::Test
{
protected:
    void makeFolders(const QStringList& names)
    {
        // A failed ASSERT leaves only this helper; the calling test runs on.
        for (const QString& name : names)
            ASSERT_TRUE(QDir(dir.path()).mkpath(name));
    }
    MaybeItem folder() const { return GetFitemAbsPath(dir.path(), false); }

    QTemporaryDir dir;
};

TEST_F(TestFolderScenTest, reportsUnlistedFoldersThenNamesWithoutFolder)
{
    makeFolders({u"X"_s, u"Y"_s});
    // X is on both sides and drops out, Y has a folder but no line, and Z has a line but no
    // folder. The blank-line separator appears only when both sections do.
    EXPECT_EQ(TestFolderScen(tabbed({en(u"X"_s), en(u"Z"_s)}), folder()),
              Localisation::Txt_DossDsDossPasDsScen() + item(u"Y"_s) + u"\n \n"_s
                  + Localisation::Txt_ScenDsScenIniPasDsDoss() + item(u"Z"_s));
}

TEST_F(TestFolderScenTest, onlyTheFirstSectionWhenNoLineNamesAFolder)
{
    // Made as Y then X but expected as X then Y: folders are reported in sorted order, unlike the
    // names in the second section.
    makeFolders({u"Y"_s, u"X"_s});
    EXPECT_EQ(TestFolderScen(tabbed({u"SCENERY_PACK *GLOBAL_AIRPORTS*"_s}), folder()),
              Localisation::Txt_DossDsDossPasDsScen() + item(u"X"_s) + item(u"Y"_s));
}

TEST_F(TestFolderScenTest, onlyTheSecondSectionKeepsTheLinesOrder)
{
    makeFolders({u"B"_s});
    EXPECT_EQ(TestFolderScen(tabbed({en(u"C"_s), en(u"b"_s), en(u"A"_s)}), folder()),
              Localisation::Txt_ScenDsScenIniPasDsDoss() + item(u"C"_s) + item(u"A"_s));
}

TEST_F(TestFolderScenTest, matchingFoldersInAnyCaseGiveNothing)
{
    makeFolders({u"Alpha"_s, u"beta"_s});
    writeFile(dir.filePath(u"scenery_packs.ini"_s), "files are not folders");
    EXPECT_EQ(TestFolderScen(tabbed({dis(u"ALPHA"_s), en(u"Beta"_s)}), folder()), u""_s);
}

TEST_F(TestFolderScenTest, eachFolderConsumesOneNameSoBothFormsLeaveOne)
{
    makeFolders({u"A"_s});
    // The one folder A is used up by one of the two lines, so the other is reported as having no
    // folder.
    EXPECT_EQ(TestFolderScen(tabbed({en(u"A"_s), dis(u"A"_s)}), folder()),
              Localisation::Txt_ScenDsScenIniPasDsDoss() + item(u"A"_s));
}

TEST_F(TestFolderScenTest, aLinkToAFolderCountsAsASceneryFolder)
{
    // A separate directory keeps the link targets out of the scanned folder, where Pack would be
    // reported as unlisted. Links are matched by their own names, Linked and Twice, not by the
    // target's.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir(elsewhere.path()).mkdir(u"Pack"_s));
    writeFile(elsewhere.filePath(u"file.txt"_s), "x");
    ASSERT_TRUE(QFile::link(elsewhere.filePath(u"Pack"_s), dir.filePath(u"Linked"_s)));
    // A link to a link to a folder is followed to the end.
    ASSERT_TRUE(QFile::link(dir.filePath(u"Linked"_s), dir.filePath(u"Twice"_s)));
    // Neither a link to a file nor a broken link is a folder.
    ASSERT_TRUE(QFile::link(elsewhere.filePath(u"file.txt"_s), dir.filePath(u"ToFile"_s)));
    ASSERT_TRUE(QFile::link(elsewhere.filePath(u"gone"_s), dir.filePath(u"Broken"_s)));
    // ToFile and Broken exist in the folder but are not reported as unlisted; once lines name
    // them, the next check expects them as names without a folder.
    EXPECT_EQ(TestFolderScen(tabbed({en(u"Linked"_s), en(u"Twice"_s)}), folder()), u""_s);
    EXPECT_EQ(
        TestFolderScen(tabbed({en(u"Linked"_s), en(u"Twice"_s), en(u"ToFile"_s), en(u"Broken"_s)}),
                       folder()),
        Localisation::Txt_ScenDsScenIniPasDsDoss() + item(u"ToFile"_s) + item(u"Broken"_s));
}

TEST(LoadsAsFolder, foldersAndTheLinksTheSystemFollowsButNotShortcutFiles)
{
    struct Case
    {
        const char* entry;
        EntryFacts facts;
        bool folder;
    };
    // Only the pair {true, false} loads as a folder. A shortcut file to a folder is {true, true},
    // so the second fact overrules the first. Passing facts as values lets the Windows cases run
    // on other systems too.
    const Case cases[] = {
        {"folder, or symbolic link or junction to one", {true, false}, true},
        {"file, or link to one", {false, false}, false},
        {"broken link", {false, false}, false},
        {"Windows shortcut file to a folder", {true, true}, false},
        {"Windows shortcut file to a file", {false, true}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loadsAsFolder(c.facts), c.folder) << c.entry;
}

TEST_F(TestFolderScenTest, aFolderThatCannotBeListedGivesNoReport)
{
    // A folder that cannot be listed is not treated as an empty one, for which A would be reported
    // as having no folder.
    EXPECT_EQ(TestFolderScen(tabbed({en(u"A"_s)}), GetFitemAbsPath(dir.filePath(u"gone"_s), false)),
              u""_s);
    EXPECT_EQ(TestFolderScen(tabbed({en(u"A"_s)}), std::nullopt), u""_s);
}

} // namespace
