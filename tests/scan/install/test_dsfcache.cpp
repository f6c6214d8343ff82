#include "scan/install/dsfcache.h"
#include "scan/install/pack.h"
#include "support/fixtures.h"
#include "support/packbuilder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;
using namespace kv::scan;
using kv::test::dsfBytes;
using kv::test::writeFile;

namespace {

class DsfCacheTest : public ::testing::Test
{
protected:
    QString dsf(const QString& name) const
    {
        return dir.filePath(u"Pack/Earth nav data/+40+000/"_s + name);
    }
    QString cacheFile() const { return dir.filePath(u"data/"_s + DsfCache::FileName); }
    QString tablesFile() const { return dir.filePath(u"data/"_s + DsfCache::TablesFileName); }
    void SetUp() override
    {
        ASSERT_TRUE(QDir(dir.path()).mkpath(u"data"_s));
        writeFile(dsf(u"+48+002.dsf"_s), dsfBytes({true, {}, 0}));
        writeFile(dsf(u"+48+003.dsf"_s), dsfBytes({false, {u"terrain/a.ter"_s}, 0}));
    }
    QTemporaryDir dir;
};

TEST_F(DsfCacheTest, aSecondScanIsAnsweredFromTheFileAndAChangedDsfIsReadAgain)
{
    {
        DsfCache cache(cacheFile());
        cache.load();
        const PackFacts first = scanPack(dir.filePath(u"Pack"_s), {}, &cache);
        EXPECT_EQ(first.overlayDsfs, 1);
        EXPECT_EQ(first.baseDsfs, 1);
        EXPECT_EQ(cache.hits(), 0);
        ASSERT_TRUE(cache.save());
    }
    // The overlay becomes a base mesh, with another size: it is read again, the other is not.
    writeFile(dsf(u"+48+002.dsf"_s), dsfBytes({false, {u"lib/g10/a.ter"_s}, 100}));
    DsfCache cache(cacheFile());
    cache.load();
    const PackFacts second = scanPack(dir.filePath(u"Pack"_s), {}, &cache);
    EXPECT_EQ(cache.hits(), 1);
    EXPECT_EQ(second.overlayDsfs, 0);
    EXPECT_EQ(second.baseDsfs, 2);
    EXPECT_TRUE(second.terrainInPack);
    EXPECT_TRUE(second.terrainFromLibrary);
    EXPECT_EQ(second.decoded, qint64(dsfBytes({false, {u"lib/g10/a.ter"_s}, 100}).size()))
        << "only the changed file was read";
    ASSERT_TRUE(cache.save());

    // Same size, another modification time: read again too.
    kv::test::ageFile(dsf(u"+48+003.dsf"_s), std::chrono::seconds(3600));
    DsfCache again(cacheFile());
    again.load();
    (void)scanPack(dir.filePath(u"Pack"_s), {}, &again);
    EXPECT_EQ(again.hits(), 1);
}

TEST_F(DsfCacheTest, everyOutcomeIsKeptFailuresWithTheirReasonAndDamagedFilesAreReadAsEmpty)
{
    // A DSF of another install, not scanned again, and one that cannot be read.
    const QString other = dir.filePath(u"Other install/+10+010.dsf"_s);
    writeFile(other, dsfBytes({true, {}, 0, {u"lib/a.obj"_s}}));
    const QString broken = dir.filePath(u"broken.dsf"_s);
    writeFile(broken, "XPLNEDSF\x02\0\0\0 version two");
    {
        DsfCache cache(cacheFile());
        for (const QString& path : {other, broken, dsf(u"+48+002.dsf"_s)})
            cache.put(path, *DsfCache::keyOf(path), recordOf(readDsfHeader(path), *cache.names()));
        ASSERT_TRUE(cache.save());
    }
    for (int scan = 0; scan < 2; ++scan) {
        DsfCache cache(cacheFile());
        cache.load();
        EXPECT_EQ(cache.size(), 3);
        const std::optional<DsfRecord> found =
            cache.find(dsf(u"+48+002.dsf"_s), *DsfCache::keyOf(dsf(u"+48+002.dsf"_s)));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->header.status, DsfHeader::Status::Read);
        EXPECT_TRUE(found->header.overlay);
        // The failure is answered from the cache, with its reason, and not read again.
        const std::optional<DsfRecord> failure = cache.find(broken, *DsfCache::keyOf(broken));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->header.status, DsfHeader::Status::Malformed);
        EXPECT_EQ(failure->header.reason, readDsfHeader(broken).reason);
        EXPECT_EQ(failure->header.decoded, 0);
        EXPECT_EQ(failure->names.status, DsfHeader::Status::Malformed);
        // The other install's entry was not asked for in this scan: kept all the same.
        ASSERT_TRUE(cache.save());
    }
    // The names are read when first asked for.
    DsfCache reloaded(cacheFile());
    reloaded.load();
    const std::optional<DsfRecord> kept = reloaded.find(other, *DsfCache::keyOf(other));
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->names.pending);
    EXPECT_TRUE(kept->names.of(RefKind::Object).empty());
    ASSERT_TRUE(reloaded.loadTables());
    const std::optional<DsfNames> names = reloaded.namesOf(other);
    ASSERT_TRUE(names);
    ASSERT_EQ(names->of(RefKind::Object).size(), 1u);
    EXPECT_EQ(reloaded.names()->name(names->of(RefKind::Object)[0]), "lib/a.obj");

    // Tables damaged after the rest was read: the entries that need them are forgotten (their
    // DSFs are read again), the others stay.
    const QByteArray good = kv::test::readFile(cacheFile());
    const QByteArray goodTables = kv::test::readFile(tablesFile());
    {
        DsfCache cache(cacheFile());
        cache.load();
        QByteArray bytes = goodTables;
        bytes[bytes.size() - 2] = char(bytes.at(bytes.size() - 2) ^ 0x01);
        writeFile(tablesFile(), bytes);
        EXPECT_FALSE(cache.loadTables());
        EXPECT_FALSE(cache.find(other, *DsfCache::keyOf(other)));
        EXPECT_TRUE(cache.find(broken, *DsfCache::keyOf(broken)));
    }
    writeFile(tablesFile(), goodTables);

    // A file damaged, cut short, of an earlier layout or of another kind, or whose tables' file is
    // not as long as it says, is read as empty, never half-read or misread.
    QByteArray flipped = good;
    flipped[60] = char(flipped.at(60) ^ 0x01);
    QByteArray fourthLayout = good;
    fourthLayout.replace("DSF cache 5", "DSF cache 4");
    const struct
    {
        const char* what;
        QByteArray head;
        QByteArray tables;
    } bad[] = {
        {"a byte changed", flipped, goodTables},
        {"cut short", good.first(good.size() - 5), goodTables},
        {"tables cut short", good, goodTables.first(goodTables.size() - 4)},
        {"tables gone", good, {}},
        {"first layout",
         "Kestrolvandium DSF cache 1\n" + QByteArray::number(QFileInfo(other).size()) + "\t1\to\t"
             + other.toUtf8() + "\n",
         goodTables},
        {"second layout",
         "Kestrolvandium DSF cache 2\n1\t2\t3\t4\t5\t6\tRo\t\t" + other.toUtf8() + "\n",
         goodTables},
        {"fourth layout", fourthLayout, goodTables},
        {"another kind", "something else\n", goodTables},
        {"empty", "", goodTables},
    };
    for (const auto& [what, head, tables] : bad) {
        writeFile(cacheFile(), head);
        writeFile(tablesFile(), tables);
        DsfCache cache(cacheFile());
        cache.load();
        EXPECT_EQ(cache.size(), 0) << what;
        EXPECT_EQ(cache.names()->size(), 0) << what;
    }
}

// Only entries that come, go or change write the tables again: a save of the order of use or of
// a slot leaves their file as it is, and what it wrote reads back whole. A save cut short
// between the two files leaves a head whose tables are not there: its DSFs are read again.
TEST_F(DsfCacheTest, theTablesFileIsWrittenOnlyWhenEntriesChange)
{
    writeFile(dsf(u"+48+004.dsf"_s), dsfBytes({false, {u"lib/g10/a.ter"_s}, 0, {u"b.obj"_s}}));
    qint64 now = 100;
    const auto clock = [&] { return now; };
    {
        DsfCache cache(cacheFile(), DsfCache::DefaultMaxEntries, clock);
        (void)scanPack(dir.filePath(u"Pack"_s), {}, &cache);
        ASSERT_TRUE(cache.save());
    }
    const std::optional<DsfCache::Key> written = DsfCache::keyOf(tablesFile());
    ASSERT_TRUE(written);
    const QByteArray tables = kv::test::readFile(tablesFile());
    // Two days later: the order of use and a slot are written, the tables are not.
    now += 2 * 24 * 3600;
    {
        DsfCache cache(cacheFile(), DsfCache::DefaultMaxEntries, clock);
        cache.load();
        const PackFacts facts = scanPack(dir.filePath(u"Pack"_s), {}, &cache);
        EXPECT_EQ(cache.hits(), 3);
        const std::optional<quint32> b = cache.names()->find("b.obj");
        ASSERT_TRUE(b);
        cache.putSlot(u"x"_s, "fingerprint", InstallSlot{"kept", {*b}});
        ASSERT_TRUE(cache.save());
    }
    EXPECT_EQ(DsfCache::keyOf(tablesFile()), written);
    DsfCache reloaded(cacheFile());
    reloaded.load();
    const std::optional<InstallSlot> slot = reloaded.slot(u"x"_s, "fingerprint");
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->bytes, "kept");
    ASSERT_EQ(slot->names.size(), 1u);
    EXPECT_EQ(reloaded.names()->name(slot->names.front()), "b.obj");
    EXPECT_FALSE(reloaded.slot(u"x"_s, "another fingerprint"));
    ASSERT_TRUE(reloaded.loadTables());
    const std::optional<DsfNames> names = reloaded.namesOf(dsf(u"+48+004.dsf"_s));
    ASSERT_TRUE(names);
    ASSERT_EQ(names->of(RefKind::Object).size(), 1u);
    EXPECT_EQ(reloaded.names()->name(names->of(RefKind::Object)[0]), "b.obj");

    // A DSF changed (as many names, one another DSF names too): its entry, and so the tables, are
    // written again.
    writeFile(dsf(u"+48+004.dsf"_s), dsfBytes({false, {u"terrain/a.ter"_s}, 0, {u"c.obj"_s}}));
    const QByteArray head = kv::test::readFile(cacheFile());
    {
        DsfCache cache(cacheFile());
        cache.load();
        (void)scanPack(dir.filePath(u"Pack"_s), {}, &cache);
        ASSERT_TRUE(cache.save());
    }
    EXPECT_NE(kv::test::readFile(tablesFile()), tables);
    // The head of before with these tables, as a save cut short between the two files leaves
    // them: the entries that need tables are read again, and none is misread.
    writeFile(cacheFile(), head);
    DsfCache torn(cacheFile());
    torn.load();
    ASSERT_EQ(torn.size(), 3); // as many names as before: the sizes agree, the sum does not
    EXPECT_FALSE(torn.loadTables());
    EXPECT_FALSE(torn.namesOf(dsf(u"+48+004.dsf"_s)));
    EXPECT_TRUE(torn.namesOf(dsf(u"+48+002.dsf"_s))); // an overlay that names nothing
}

TEST_F(DsfCacheTest, aHeadDamagedUnderAMendedSumIsReadAsEmptyOrWholeNeverHarmfully)
{
    writeFile(dsf(u"+48+004.dsf"_s),
              dsfBytes({false, {u"lib/g10/a.ter"_s}, 0, {u"lib/a.obj"_s, u"b.obj"_s}}));
    {
        DsfCache cache(cacheFile());
        (void)scanPack(dir.filePath(u"Pack"_s), {}, &cache);
        cache.putSlot(u"x"_s, "fingerprint", InstallSlot{"kept", {0, 1}});
        ASSERT_TRUE(cache.save());
    }
    const QByteArray good = kv::test::readFile(cacheFile());
    const qsizetype headAt = qsizetype(qstrlen("Kestrolvandium DSF cache 5\n")) + 16;
    qint64 headSize = 0;
    std::memcpy(&headSize, good.constData() + headAt - 8, 8);
    ASSERT_GT(headSize, 0);
    ASSERT_LT(headAt + headSize, good.size());
    // Every byte of the head in turn, each bit pattern that breaks a size or a count.
    for (qsizetype at = headAt; at < headAt + headSize; ++at) {
        for (const char mask : {char(0x01), char(0x80), char(0xFF)}) {
            QByteArray bad = good;
            bad[at] = char(bad.at(at) ^ mask);
            // The head's sum mended, so that what the damage does is read.
            const quint64 sum =
                DsfCache::sumOf(QByteArrayView(bad).sliced(headAt, qsizetype(headSize)));
            std::memcpy(bad.data() + headAt - 16, &sum, 8);
            writeFile(cacheFile(), bad);
            DsfCache cache(cacheFile());
            cache.load();
            (void)cache.loadTables();
            (void)cache.find(dsf(u"+48+004.dsf"_s), *DsfCache::keyOf(dsf(u"+48+004.dsf"_s)));
            (void)cache.slot(u"x"_s, "fingerprint");
            EXPECT_LE(cache.size(), 3) << at;
        }
    }
}

TEST_F(DsfCacheTest, theTextFileOfTheEarlierLayoutIsRemovedOnceTheNewOneIsWritten)
{
    const QString old = dir.filePath(u"data/"_s + DsfCache::OldFileName);
    writeFile(old, "Kestrolvandium DSF cache 2\n");
    DsfCache cache(cacheFile());
    cache.load();
    (void)scanPack(dir.filePath(u"Pack"_s), {}, &cache);
    ASSERT_TRUE(cache.save());
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(cacheFile()));
}

TEST_F(DsfCacheTest, beyondItsBoundTheLeastRecentlyUsedEntriesGoFirst)
{
    const QString a = dsf(u"+48+002.dsf"_s);
    const QString b = dsf(u"+48+003.dsf"_s);
    const QString c = dir.filePath(u"c.dsf"_s);
    writeFile(c, dsfBytes({true, {}, 0}));
    // Used by earlier scans: a long ago, b later, c later still.
    qint64 now = 100;
    for (const QString& path : {a, b, c}) {
        DsfCache cache(cacheFile(), DsfCache::DefaultMaxEntries, [&] { return now; });
        cache.load();
        cache.put(path, *DsfCache::keyOf(path), recordOf(readDsfHeader(path), *cache.names()));
        ASSERT_TRUE(cache.save());
        now += 100;
    }
    {
        DsfCache cache(cacheFile(), 2, [&] { return now; });
        cache.load();
        EXPECT_EQ(cache.size(), 3);
        // This scan uses a: it becomes the most recent, and b the least.
        EXPECT_TRUE(cache.find(a, *DsfCache::keyOf(a)));
        ASSERT_TRUE(cache.save());
    }
    DsfCache cache(cacheFile(), 2);
    cache.load();
    EXPECT_EQ(cache.size(), 2);
    EXPECT_TRUE(cache.find(a, *DsfCache::keyOf(a)));
    EXPECT_FALSE(cache.find(b, *DsfCache::keyOf(b)));
    EXPECT_TRUE(cache.find(c, *DsfCache::keyOf(c)));
}

TEST_F(DsfCacheTest, aDsfReplacedBySameSizeAndTimeIsStillReadAgain)
{
    const QString path = dsf(u"+48+002.dsf"_s);
    // A time on a whole second, which setFileTime can put back exactly.
    const QDateTime modified =
        QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 3600);
    const auto setModified = [&] {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    };
    setModified();
    DsfCache cache(cacheFile());
    EXPECT_EQ(scanPack(dir.filePath(u"Pack"_s), {}, &cache).overlayDsfs, 1);
    const std::optional<DsfCache::Key> before = DsfCache::keyOf(path);
    // The overlay flag turned off, the same size, and the old modification time put back: what
    // an archive tool or a sync client may leave.
    QByteArray bytes = kv::test::readFile(path);
    const qsizetype value = bytes.indexOf(QByteArray("sim/overlay\0", 12)) + 12;
    ASSERT_EQ(bytes.at(value), '1');
    bytes[value] = '0';
    writeFile(path, bytes);
    setModified();
    const std::optional<DsfCache::Key> after = DsfCache::keyOf(path);
    ASSERT_TRUE(before && after);
    ASSERT_EQ(after->size, before->size);
    ASSERT_EQ(after->modified, before->modified);
    const PackFacts again = scanPack(dir.filePath(u"Pack"_s), {}, &cache);
    EXPECT_EQ(again.overlayDsfs, 0);
    EXPECT_EQ(again.baseDsfs, 2);
}

#ifdef Q_OS_UNIX
TEST_F(DsfCacheTest, aLinkInTheCachesPlaceIsReplacedNeverWrittenThrough)
{
    const QString elsewhere = dir.filePath(u"elsewhere.txt"_s);
    for (const bool hard : {false, true}) {
        SCOPED_TRACE(hard ? "a hard link" : "a symbolic link");
        QFile::remove(cacheFile());
        QFile::remove(tablesFile());
        writeFile(elsewhere, "someone else's file\n");
        const auto linked = [&](const QString& name) {
            return hard ? ::link(QFile::encodeName(elsewhere).constData(),
                                 QFile::encodeName(name).constData())
                              == 0
                        : QFile::link(elsewhere, name);
        };
        ASSERT_TRUE(linked(cacheFile()));
        ASSERT_TRUE(linked(tablesFile()));
        DsfCache cache(cacheFile());
        cache.load();
        (void)scanPack(dir.filePath(u"Pack"_s), {}, &cache);
        ASSERT_TRUE(cache.save());
        EXPECT_EQ(kv::test::readFile(elsewhere), QByteArray("someone else's file\n"));
        EXPECT_FALSE(QFileInfo(cacheFile()).isSymLink());
        EXPECT_FALSE(QFileInfo(tablesFile()).isSymLink());
        DsfCache reloaded(cacheFile());
        reloaded.load();
        EXPECT_EQ(reloaded.size(), 2);
        EXPECT_TRUE(reloaded.loadTables());
    }
}

TEST_F(DsfCacheTest, aFifoOrAFolderInTheCachesPlaceIsNeverWaitedOnAndNotSaved)
{
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a folder");
        ASSERT_TRUE(fifo ? ::mkfifo(QFile::encodeName(cacheFile()).constData(), 0600) == 0
                         : QDir().mkpath(cacheFile()));
        DsfCache cache(cacheFile());
        cache.load(); // would wait for ever on the FIFO if it opened it
        EXPECT_EQ(cache.size(), 0);
        const PackFacts facts = scanPack(dir.filePath(u"Pack"_s), {}, &cache);
        EXPECT_EQ(facts.baseDsfs, 1);
        EXPECT_FALSE(cache.save());
        ASSERT_TRUE(fifo ? QFile::remove(cacheFile()) : QDir().rmdir(cacheFile()));
    }
}
#endif

// Each table keeps a name once, in the order first met, however often the DSF repeats it: a table
// that names one thing a million times costs one number, not a million.
TEST(NumberedNames, eachTableKeepsANameOnceInTheOrderFirstMet)
{
    kv::test::DsfContent content;
    for (int i = 0; i < 1'000'000; ++i)
        content.objects << (i % 2 == 0 ? u"lib/a.obj"_s : u"lib/b.obj"_s);
    content.objects << u"lib/c.obj"_s;
    content.polygons = {u"lib/a.obj"_s, u"lib/x.pol"_s, u"lib/x.pol"_s};
    const QByteArray bytes = dsfBytes(content);
    const DsfHeader header = parseDsfStart(bytes, bytes.size());
    ASSERT_EQ(header.definitions.status, DsfStatus::Read)
        << header.definitions.reason.toStdString();
    NameTable names;
    const DsfNames numbered = numberedNames(header.definitions, names);
    const auto texts = [&](RefKind kind) {
        QList<QByteArray> list;
        for (const quint32 id : numbered.of(kind))
            list << names.name(id).toByteArray();
        return list;
    };
    EXPECT_EQ(texts(RefKind::Object), (QList<QByteArray>{"lib/a.obj", "lib/b.obj", "lib/c.obj"}));
    // Once per table: the polygons' table keeps its own first a.obj.
    EXPECT_EQ(texts(RefKind::Polygon), (QList<QByteArray>{"lib/a.obj", "lib/x.pol"}));
    EXPECT_EQ(numbered.all().size(), 5u);
    EXPECT_EQ(names.size(), 4);
}

// A library.txt is kept like a DSF: a later scan of the unchanged file takes its exports from the
// cache (here, what the cache was told, to tell them apart), and a changed file is read again.
TEST_F(DsfCacheTest, anUnchangedLibraryIsAnsweredFromTheCacheAndAChangedOneReadAgain)
{
    const QString library = dir.filePath(u"Pack/library.txt"_s);
    writeFile(library, kv::test::libraryTxt({u"EXPORT lib/a.obj objects/a.obj"_s,
                                             u"EXPORT_BACKUP lib/b.obj objects/b.obj"_s}));
    const auto exported = [](const PathSet& paths) {
        QByteArrayList all;
        for (const QByteArrayView path : paths)
            all << path.toByteArray();
        return all;
    };
    {
        DsfCache cache(cacheFile());
        const PackFacts facts = scanPack(dir.filePath(u"Pack"_s), {}, &cache);
        ASSERT_TRUE(facts.libraryExports);
        EXPECT_EQ(exported(facts.libraryExports->paths), QByteArrayList{"lib/a.obj"});
        // What the cache keeps of it, told apart from the file's own.
        LibraryExports told = parseLibraryTxt("A\n800\nLIBRARY\nEXPORT lib/told.obj x.obj\n");
        cache.putLibrary(library, *DsfCache::keyOf(library), told);
        ASSERT_TRUE(cache.save());
    }
    {
        DsfCache cache(cacheFile());
        cache.load();
        const std::optional<LibraryExports> kept =
            cache.findLibrary(library, *DsfCache::keyOf(library));
        ASSERT_TRUE(kept);
        EXPECT_TRUE(kept->header);
        EXPECT_EQ(exported(kept->paths), QByteArrayList{"lib/told.obj"});
        const PackFacts facts = scanPack(dir.filePath(u"Pack"_s), {}, &cache);
        EXPECT_EQ(exported(facts.libraryExports->paths), QByteArrayList{"lib/told.obj"});
    }
    writeFile(library, kv::test::libraryTxt({u"EXPORT lib/c.obj objects/c.obj"_s}));
    DsfCache cache(cacheFile());
    cache.load();
    const PackFacts facts = scanPack(dir.filePath(u"Pack"_s), {}, &cache);
    EXPECT_EQ(exported(facts.libraryExports->paths), QByteArrayList{"lib/c.obj"});
    EXPECT_TRUE(facts.libraryExports->backups.isEmpty());
}

} // namespace
