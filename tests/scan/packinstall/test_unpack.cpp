/*
 * Unpacks real archives into a temporary Custom Scenery folder and looks at what is on disk
 * afterwards. The rule under test is all or nothing: a pack is there complete under its name, or
 * the folder is as it was before. The tests cover a successful unpack, refusals and cancelling, a
 * destination that already exists, and the removal of folders that an interrupted unpack left.
 * Each one builds its own Folders, so no state passes between cases.
 */
#include "scan/packinstall/unpack.h"
#include "support/packbuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

namespace {

using Kind = TestMember::Kind;

// A temporary place for one case, deleted with the object. Archives lie beside Custom Scenery and
// not in it, so held() shows nothing but what was installed or left behind.
struct Folders
{
    QTemporaryDir dir;
    QString archive(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QString scenery() const
    {
        // Repeating this on each call is harmless: mkpath() succeeds when the folder exists. It
        // also means the destination is there before unpackPack() gets its path.
        QDir(dir.path()).mkpath(u"Custom Scenery"_s);
        return dir.filePath(u"Custom Scenery"_s);
    }
    // What "Custom Scenery" holds, hidden folders included.
    QStringList held() const
    {
        // Without the Hidden flag, a leftover whose name starts with a dot would be missed on Unix
        // and the refusal test would pass wrongly.
        return QDir(scenery()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

} // namespace

TEST(UnpackPack, aFolderInsideAFolderIsInstalledAsThePackWithItsLinks)
{
    for (const char* format : {"zip", "7zip", "tar.gz"}) {
        SCOPED_TRACE(format);
        Folders f;
        const QString archive = f.archive("LFPG.archive");
        // The pack is LFPG/LFPG, and the readme one level up is outside it. The empty folder has
        // its own member, as no file would cause it to be created.
        ASSERT_TRUE(writeArchive(archive, format,
                                 {{"LFPG/LFPG/Earth nav data/apt.dat", "I\n1000 Version\n"},
                                  {"LFPG/LFPG/objects/a.obj", noise(70000)},
                                  {"LFPG/LFPG/objects/b.obj", "a.obj", Kind::SymLink},
                                  {"LFPG/LFPG/objects/empty/", {}, Kind::Folder},
                                  {"LFPG/Lisez-moi.txt", "readme"}}));
        qint64 told = 0;
        // Gives the archive, the pack's root in it, the destination and the name to install under.
        // The callback returns false to go on; the cancelled case below returns true.
        const UnpackResult result = unpackPack({archive, u"LFPG/LFPG"_s, f.scenery(), u"LFPG"_s,
                                                [&](qint64 done, qint64) {
                                                    told = done;
                                                    return false;
                                                },
                                                std::nullopt});
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_EQ(f.held(), QStringList{u"LFPG"_s});
        const QString pack = f.scenery() + u"/LFPG"_s;
        EXPECT_EQ(readAll(pack + u"/Earth nav data/apt.dat"_s), "I\n1000 Version\n");
        EXPECT_EQ(readAll(pack + u"/objects/a.obj"_s).size(), 70000);
        // symLinkTarget() gives an absolute path even for a relative link, so it is compared with
        // the full path of a.obj in its final place. A link still pointing into a temporary folder
        // would fail.
        EXPECT_EQ(QFileInfo(pack + u"/objects/b.obj"_s).symLinkTarget(),
                  QFileInfo(pack + u"/objects/a.obj"_s).absoluteFilePath());
        EXPECT_TRUE(QFileInfo(pack + u"/objects/empty"_s).isDir());
        EXPECT_FALSE(QFileInfo::exists(pack + u"/Lisez-moi.txt"_s));
        // That is a.obj with 70000 bytes and apt.dat with 15. The link, the empty folder and the
        // readme outside the pack are not counted.
        EXPECT_EQ(result.bytes, 70000 + 15);
        // The last progress reported must reach the full amount.
        EXPECT_EQ(told, result.bytes);
    }
}

// Nothing of the pack is written, and nothing is left beside, whatever stops it.
TEST(UnpackPack, aRefusalLeavesNothingInCustomScenery)
{
    // 4,194,304 zero bytes shrink to a few kilobytes, far past the factor of 100 that the expected
    // message names.
    const QByteArray big(4 * 1024 * 1024, '\0'); // deflates about a thousandfold
    const struct
    {
        const char* name;
        QList<TestMember> members;
        const char* format;
        bool cancel;
        // A piece of the message specific to this cause, so a case that fails for some other
        // reason does not pass.
        QString errorPart;
    } cases[] = {
        {"a member climbing out",
         {{"P/library.txt", "A"}, {"P/../../evil", "x"}},
         "tar.gz",
         false,
         u"P/../../evil"_s},
        {"a link out of the pack",
         {{"P/library.txt", "A"}, {"P/l", "../../x", Kind::SymLink}},
         "zip",
         false,
         u"lien qui sort du pack"_s},
        {"a FIFO",
         {{"P/library.txt", "A"}, {"P/pipe", {}, Kind::Fifo}},
         "tar.gz",
         false,
         u"fichier spécial"_s},
        {"an absolute member in another folder",
         {{"P/library.txt", "A"}, {"/etc/x", "x"}},
         "tar.gz",
         false,
         u"chemin absolu"_s},
        {"a bomb",
         {{"P/library.txt", "A"}, {"P/zeros.bin", big}},
         "zip",
         false,
         u"100 fois sa taille"_s},
        {"cancelled",
         {{"P/library.txt", "A"}, {"P/a.bin", noise(300000)}},
         "tar.gz",
         true,
         u"annulée"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folders f;
        const QString archive = f.archive("P.archive");
        // Each archive starts with an acceptable library.txt, so a pack that was only partly
        // written would show up in held().
        ASSERT_TRUE(writeArchive(archive, c.format, c.members));
        const UnpackResult result =
            unpackPack({archive, u"P"_s, f.scenery(), u"P"_s,
                        [&](qint64, qint64) { return c.cancel; }, std::nullopt});
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.contains(c.errorPart)) << result.error.toStdString();
        EXPECT_EQ(f.held(), QStringList());
        // From Custom Scenery/P, two steps up lead to the temporary folder itself, which is where
        // P/../../evil would land. held() does not look there.
        EXPECT_FALSE(QFileInfo::exists(f.dir.filePath(u"evil"_s)));
    }
}

TEST(UnpackPack, anExistingFolderIsNeverWrittenInto)
{
    Folders f;
    const QString archive = f.archive("P.zip");
    // The archived file says new and the one on disk says old, so an overwrite would show in the
    // content.
    ASSERT_TRUE(writeArchive(archive, "zip", {{"P/library.txt", "new"}}));
    QDir(f.scenery()).mkpath(u"P"_s);
    QFile old(f.scenery() + u"/P/library.txt"_s);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    // Closed before unpacking, so that the text is on disk when it is read back.
    old.close();
    const UnpackResult result =
        unpackPack({archive, u"P"_s, f.scenery(), u"P"_s, {}, std::nullopt});
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(u"existe déjà"_s)) << result.error.toStdString();
    EXPECT_EQ(readAll(f.scenery() + u"/P/library.txt"_s), "old");
    // Nothing else may remain beside the existing folder, such as a half-made copy under another
    // name.
    EXPECT_EQ(f.held(), QStringList{u"P"_s});
}

TEST(UnpackPack, whatAnInterruptedUnpackLeftIsRemovedAtTheNextStart)
{
    Folders f;
    // Has the prefix that marks an unfinished unpack and holds a subfolder, so the removal must be
    // recursive.
    const QString left = f.scenery() + u'/' + QLatin1String(UnfinishedPrefix) + u"LFPG-a1b2c3"_s;
    ASSERT_TRUE(QDir().mkpath(left + u"/Earth nav data"_s));
    // The same name without the prefix: an ordinary pack that must be kept.
    ASSERT_TRUE(QDir().mkpath(f.scenery() + u"/LFPG-a1b2c3"_s));
    ASSERT_TRUE(QDir().mkpath(f.dir.filePath(u"outside"_s)));
    // Has the prefix but is a link. Following it would delete a folder outside Custom Scenery, so
    // the target is checked at the end.
    ASSERT_TRUE(QFile::link(f.dir.filePath(u"outside"_s),
                            f.scenery() + u'/' + QLatin1String(UnfinishedPrefix) + u"link"_s));
    // The result holds names and not paths, and lists the real folder alone: the link is not
    // reported as removed.
    EXPECT_EQ(removeUnfinishedUnpacks(f.scenery()),
              QStringList{QLatin1String(UnfinishedPrefix) + u"LFPG-a1b2c3"_s});
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QFileInfo(f.scenery() + u"/LFPG-a1b2c3"_s).isDir());
    EXPECT_TRUE(QFileInfo(f.dir.filePath(u"outside"_s)).isDir());
}
