/*
 * Checks how Folder lists a directory, finds a child by name and gives the key under which
 * DsfCache knows a file, then how escapedName makes raw name bytes readable. The listing test is
 * built on Unix only, where QFile::link makes symbolic links.
 */
#include "scan/install/folder.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kv::scan::DsfCache;
using kv::scan::escapedName;
using kv::scan::Folder;
using kv::test::writeFile;
using Kind = Folder::Item::Kind;

namespace {

#ifdef Q_OS_UNIX

TEST(Folder, listsKindsThroughLinksAndGivesTheCachesKeys)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(u"b.dsf"_s), "12345");
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"A sub"_s));
    ASSERT_TRUE(QFile::link(dir.filePath(u"b.dsf"_s), dir.filePath(u"c.dsf"_s)));
    ASSERT_TRUE(QFile::link(dir.filePath(u"A sub"_s), dir.filePath(u"d"_s)));
    // The target does not exist: the link is listed all the same, as Other, while c.dsf and d take
    // the kind of what they point to.
    ASSERT_TRUE(QFile::link(dir.filePath(u"gone"_s), dir.filePath(u"e"_s)));

    const Folder folder(dir.path());
    ASSERT_TRUE(folder.listed());
    QStringList names;
    QList<Kind> kinds;
    for (const Folder::Item& item : folder.items()) {
        names << item.name;
        kinds << item.kind;
    }
    EXPECT_EQ(names, (QStringList{u"A sub"_s, u"b.dsf"_s, u"c.dsf"_s, u"d"_s, u"e"_s}));
    EXPECT_EQ(kinds,
              (QList<Kind>{Kind::Folder, Kind::File, Kind::File, Kind::Folder, Kind::Other}));
    ASSERT_TRUE(folder.child(u"B.DSF"_s));
    // The lookup ignores case, but the item keeps the name as it is on disk.
    EXPECT_EQ(folder.child(u"B.DSF"_s)->name, u"b.dsf"_s);

    // The same key as the cache's own look at the path, or a DSF would never be found in it.
    const std::optional<DsfCache::Key> key = folder.keyOf(u"b.dsf"_s);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->size, 5);
    EXPECT_EQ(key, DsfCache::keyOf(dir.filePath(u"b.dsf"_s)));
    EXPECT_FALSE(folder.keyOf(u"nothing"_s));
}

#endif

TEST(Folder, whatIsNoReadableFolderIsNotListed)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(u"file"_s), "x");
    // A regular file and a path with nothing there: both must give an empty list and listed()
    // false.
    for (const QString& name : {u"file"_s, u"missing"_s}) {
        const Folder folder(dir.filePath(name));
        EXPECT_FALSE(folder.listed()) << name.toStdString();
        EXPECT_TRUE(folder.items().isEmpty());
    }
}

TEST(EscapedName, showsLineBreaksAndBytesThatAreNotUtf8AndKeepsTheRest)
{
    // Valid UTF-8 stays as it is. A lone 0xE9, or a 0xC3 at the end, starts a sequence that is
    // never completed, so that byte is shown in hex; after 0xFF, the pair C3 A9 is still read as
    // one letter. 0x01 is valid UTF-8 but a control character, so it is shown in hex too.
    const struct
    {
        QByteArray raw;
        QString shown;
    } cases[] = {
        {"plain name", u"plain name"_s},
        {"Z\xC3\xBCrich", u"Zürich"_s},
        {"a\nb\rc\td", u"a\\nb\\rc\\td"_s},
        {"Caf\xE9", u"Caf\\xE9"_s},
        {"\xFF\xC3\xA9\x01", u"\\xFF\u00E9\\x01"_s},
        {"cut \xC3", u"cut \\xC3"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escapedName(c.raw), c.shown) << c.raw.toStdString();
}

} // namespace
