/*
 * Checks that a scan reuses DSF facts stored by an earlier one and reads again whatever changed.
 * Each round uses a new DsfCache on the same file, so facts pass from one to the next only through
 * save() and load(). Entries are found by path together with a key that changes with the file's
 * size or modification time.
 */
#include "scan/dsfcache.h"
#include "scan/pack.h"
#include "support/fixtures.h"
#include "support/packbuilder.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
    // The cache's folder is made here, before any test saves into it.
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
        // Nothing has been saved yet: load() meets no file, and both DSFs have to be read.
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
    // This fact comes from +48+003, which was answered from the cache, so the stored entry must
    // carry the terrain facts as well. The library terrain on the next line comes from the file
    // just read.
    EXPECT_TRUE(second.terrainInPack);
    EXPECT_TRUE(second.terrainFromLibrary);
    // An exact size: a single byte read from the unchanged DSF would make the sum larger.
    EXPECT_EQ(second.decoded, qint64(dsfBytes({false, {u"lib/g10/a.ter"_s}, 100}).size()))
        << "only the changed file was read";
    ASSERT_TRUE(cache.save());

    // Same size, another modification time: read again too.
    kv::test::ageFile(dsf(u"+48+003.dsf"_s), std::chrono::seconds(3600));
    DsfCache again(cacheFile());
    again.load();
    (void)scanPack(dir.filePath(u"Pack"_s), {}, &again);
    // Now the roles are swapped: +48+002 is the hit, and the aged +48+003 is read again.
    EXPECT_EQ(again.hits(), 1);
}

TEST_F(DsfCacheTest, onlyWhatThisScanUsedIsKeptAndBadLinesAreSkipped)
{
    const QString gone = dir.filePath(u"gone.dsf"_s);
    writeFile(gone, dsfBytes({true, {}, 0}));
    {
        DsfCache cache(cacheFile());
        cache.put(gone, *DsfCache::keyOf(gone), readDsfHeader(gone));
        cache.put(dsf(u"+48+002.dsf"_s), *DsfCache::keyOf(dsf(u"+48+002.dsf"_s)),
                  readDsfHeader(dsf(u"+48+002.dsf"_s)));
        // A header that was not read whole is never kept.
        cache.put(dir.filePath(u"x.dsf"_s), {1, 1}, DsfHeader{});
        ASSERT_TRUE(cache.save());
    }
    QByteArray text = kv::test::readFile(cacheFile());
    // Three newlines: the line that opens the cache file and the two entries kept.
    EXPECT_EQ(text.count('\n'), 3) << text.toStdString();
    // One line without fields, and one with all four but no number for the time.
    text += "garbage\n12\tnot a time\to\t/x.dsf\n";
    writeFile(cacheFile(), text);
    {
        DsfCache cache(cacheFile());
        cache.load();
        // Asking for this entry is what marks it as used, so the save() below writes it back.
        const std::optional<DsfHeader> found =
            cache.find(dsf(u"+48+002.dsf"_s), *DsfCache::keyOf(dsf(u"+48+002.dsf"_s)));
        ASSERT_TRUE(found);
        EXPECT_TRUE(found->overlay);
        ASSERT_TRUE(cache.save());
    }
    // gone.dsf was not asked for: dropped.
    DsfCache reloaded(cacheFile());
    reloaded.load();
    // The file itself still exists, so its key can be computed; only its cache entry is gone.
    EXPECT_FALSE(reloaded.find(gone, *DsfCache::keyOf(gone)));
    EXPECT_TRUE(reloaded.find(dsf(u"+48+002.dsf"_s), *DsfCache::keyOf(dsf(u"+48+002.dsf"_s))));
    // A cache file of another kind is ignored.
    writeFile(cacheFile(), "something else\n1\t2\to\t" + dsf(u"+48+002.dsf"_s).toUtf8() + "\n");
    DsfCache foreign(cacheFile());
    foreign.load();
    EXPECT_FALSE(foreign.find(dsf(u"+48+002.dsf"_s), *DsfCache::keyOf(dsf(u"+48+002.dsf"_s))));
}

} // namespace
