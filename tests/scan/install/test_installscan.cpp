#include "scan/install/installscan.h"
#include "support/fixtures.h"
#include "support/packbuilder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv::scan;
using kv::test::dis;
using kv::test::dsfBytes;
using kv::test::en;
using kv::test::writeFile;

namespace {

// An X-Plane folder with a mesh of five tiles and a disabled overlay.
struct MeshInstall : kv::test::XPlaneFolder
{
    MeshInstall()
    {
        for (const QString& tile :
             {u"+48+002"_s, u"+49+002"_s, u"+48+003"_s, u"+49+003"_s, u"+47+002"_s})
            writeFile(pack(u"Mesh/Earth nav data/+40+000/"_s + tile + u".dsf"_s),
                      dsfBytes({false, {u"lib/g10/a.ter"_s}, 0}));
        writeFile(pack(u"Overlay/Earth nav data/+40+000/+48+002.dsf"_s),
                  dsfBytes({true, {}, 0, {u"lib/a.obj"_s}}));
        writeIni({en(u"Mesh"_s), dis(u"Overlay"_s)});
    }
};

TEST(ScanInstall, readsTheFileFindsXPlanesFolderAndKeepsTheCacheInTheDataFolder)
{
    const MeshInstall install;
    const QString iniPath = install.iniPath();
    QTemporaryDir data;
    qsizetype calls = 0;
    const InstallScan scanned = scanInstall({iniPath,
                                             data.path(),
                                             [&](qsizetype, qsizetype) {
                                                 ++calls;
                                                 return false;
                                             },
                                             {},
                                             {}});
    ASSERT_TRUE(scanned.install) << scanned.why.toStdString();
    EXPECT_TRUE(scanned.why.isEmpty());
    EXPECT_EQ(scanned.refusal(u"refusé : ¿%"_s), QString());
    EXPECT_EQ(QDir(scanned.install->xplaneRoot), QDir(install.dir.path()));
    EXPECT_EQ(scanned.install->iniPath, iniPath);
    ASSERT_EQ(scanned.install->packs.size(), 2);
    EXPECT_EQ(scanned.install->packs.constFirst().line, en(u"Mesh"_s));
    EXPECT_EQ(scanned.install->packs.constFirst().facts.baseDsfs, 5);
    EXPECT_FALSE(scanned.install->packs.constLast().enabled);
    EXPECT_GT(calls, 0);
    EXPECT_TRUE(QFileInfo::exists(dsfCachePath(data.path())));

    // A file that cannot be used says why; a stopped scan gives nothing and saves no cache.
    const InstallScan missing = scanInstall({install.pack(u"none.ini"_s), data.path(), {}, {}, {}});
    EXPECT_FALSE(missing.install);
    EXPECT_TRUE(missing.why.contains(u"none.ini"_s)) << missing.why.toStdString();
    EXPECT_TRUE(missing.refusal(u"refusé : ¿%"_s).startsWith(u"refusé : "_s));
    EXPECT_TRUE(missing.refusal(u"refusé : ¿%"_s).contains(u"none.ini"_s));
    QTemporaryDir other;
    const InstallScan stopped =
        scanInstall({iniPath, other.path(), [](qsizetype, qsizetype) { return true; }, {}, {}});
    EXPECT_FALSE(stopped.install);
    EXPECT_TRUE(stopped.why.isEmpty());
    EXPECT_EQ(stopped.refusal(u"refusé : ¿%"_s), QString());
    EXPECT_FALSE(QFileInfo::exists(dsfCachePath(other.path())));

    // A cache that cannot be saved is said, not silently read again on every scan.
    QTemporaryDir blocked;
    ASSERT_TRUE(QDir().mkpath(dsfCachePath(blocked.path())));
    const InstallScan unsaved = scanInstall({iniPath, blocked.path(), {}, {}, {}});
    ASSERT_TRUE(unsaved.install);
    EXPECT_EQ(unsaved.install->warnings.filter(u"n'a pas pu être enregistré"_s).size(), 1);
    EXPECT_TRUE(scanned.install->warnings.filter(u"n'a pas pu être enregistré"_s).isEmpty());
}

// A feature's slot is made once every DSF's names are known, kept in the data folder, and given
// back while nothing the install depends on changes; a kept slot the feature refuses is made again.
TEST(ScanInstall, keepsAFeaturesSlotUntilTheInstallChanges)
{
    const MeshInstall install;
    QTemporaryDir data;
    int made = 0;
    bool usable = true;
    const SlotKeeper keeper{[&](const Install&, const InstallSlot&) { return usable; },
                            [&](const Install& read) {
                                ++made;
                                InstallSlot slot;
                                slot.bytes = QByteArray::number(read.packs.size());
                                // Every name is known: none is left for the cache to give later.
                                for (const InstalledPack& pack : read.packs)
                                    for (const PackFacts::Dsf& dsf : pack.facts.dsfs) {
                                        EXPECT_FALSE(dsf.names.pending);
                                        for (const quint32 id : dsf.names.all())
                                            slot.names.push_back(id);
                                    }
                                return slot;
                            }};
    const auto scan = [&] {
        const InstallScan scanned = scanInstall({install.iniPath(), data.path(), {}, {}, keeper});
        EXPECT_TRUE(scanned.install && scanned.install->slot);
        return scanned.install ? scanned.install->slot.value_or(InstallSlot()) : InstallSlot();
    };
    const InstallSlot first = scan();
    EXPECT_EQ(first.bytes, "2");
    EXPECT_EQ(first.names.size(), 6u);
    EXPECT_EQ(made, 1);
    // Answered from the cache, the names renumbered with its table and still the same names.
    const InstallSlot again = scan();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(again.bytes, first.bytes);
    EXPECT_EQ(again.names.size(), first.names.size());
    // The file changed: made again.
    install.writeIni({en(u"Mesh"_s), en(u"Overlay"_s)});
    (void)scan();
    EXPECT_EQ(made, 2);
    // Refused by the feature: made again.
    usable = false;
    (void)scan();
    EXPECT_EQ(made, 3);
    // Without a feature, no slot.
    const InstallScan plain = scanInstall({install.iniPath(), data.path(), {}, {}, {}});
    ASSERT_TRUE(plain.install);
    EXPECT_FALSE(plain.install->slot);
}

} // namespace
