/*
 * Takes archives and folders through the whole install path on a throwaway X-Plane tree:
 * findIncoming looks into the sources, planInstall gives each pack its name, action and place in
 * scenery_packs.ini, and runInstall puts the folders in place. Planning leaves Custom Scenery as
 * it was, and the run hands back the new ini text without saving it, so tests compare the plan's
 * text, the run's text and the file on disk separately. The order is fixed: the fixture and its
 * ini first, then the archive, the incoming set, the plan and the run. Several checks look for
 * French wording in actions and errors, so changing those texts means changing these tests. The
 * last test compares hand-made facts and touches no disk.
 */
#include "core/text/scenerytext.h"
#include "scan/packplan/installplan.h"
#include "scan/packplan/installrun.h"
#include "support/fixtures.h"
#include "support/packbuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <thread>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

namespace {

using Kind = TestMember::Kind;

const QString Header = u"I\n1000 Version\nSCENERY\n\n"_s;

// Makes the parent folders before opening, since QFile does not create them. An existing file is
// emptied and overwritten, and a short write counts as failure. The file is closed when the
// function returns, so the caller can read it at once.
bool putFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly)
           && file.write(bytes) == bytes.size();
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// The terrain named here is one that the fixture's default library exports, so a pack holding this
// DSF gives no finding about a missing library.
QByteArray meshDsf()
{
    DsfContent mesh;
    mesh.terrains = {u"lib/g10/terrain.ter"_s};
    return dsfBytes(mesh);
}

// An X-Plane folder with a custom airport, a disabled library exporting mrx/a.obj, a base mesh
// of X-Plane's terrain, and X-Plane's own libraries; the program's data folder beside it.
struct Install
{
    // Holds everything a test writes, and is deleted with its content when the fixture goes out of
    // scope. Paths taken from it are useless after that.
    QTemporaryDir dir;
    // Uses EXPECT because gtest's fatal assertions cannot be used in a constructor. A failed write
    // is therefore reported, but building the tree goes on and later checks may fail as a result.
    Install()
    {
        const QString cs = scenery();
        EXPECT_TRUE(putFile(cs + u"/My Airport/Earth nav data/apt.dat"_s,
                            aptDat({{"KAAA", {40.5, -70.5}}})));
        // Exports the object that the overlay of twoPacks() names. With the library disabled in
        // the ini below, an incoming pack can need an installed library that is not active.
        EXPECT_TRUE(putFile(cs + u"/MisterX/library.txt"_s,
                            libraryTxt({u"EXPORT mrx/a.obj objects/a.obj"_s})));
        EXPECT_TRUE(putFile(cs + u"/MisterX/objects/a.obj"_s, "A\n800\nOBJ\n"));
        EXPECT_TRUE(putFile(cs + u"/Base Mesh/Earth nav data/+40+000/+45+005.dsf"_s, meshDsf()));
        // X-Plane's own libraries lie outside Custom Scenery and have no line in the ini, yet
        // their exports count as available. The export of lib/g10/terrain.ter is what satisfies
        // meshDsf().
        EXPECT_TRUE(putFile(
            dir.filePath(u"X-Plane/Resources/default scenery/lib/library.txt"_s),
            libraryTxt({u"EXPORT lib/x.obj x.obj"_s, u"EXPORT lib/g10/terrain.ter t.ter"_s})));
        setIni(Header
               + u"SCENERY_PACK Custom Scenery/My Airport/\n"
                 u"SCENERY_PACK_DISABLED Custom Scenery/MisterX/\n"
                 u"SCENERY_PACK Custom Scenery/Base Mesh/\n"_s);
    }
    QString scenery() const { return dir.filePath(u"X-Plane/Custom Scenery"_s); }
    QString ini() const { return scenery() + u"/scenery_packs.ini"_s; }
    QString data() const { return dir.filePath(u"data"_s); }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Replaces the whole file, so a test can drop the default entries while their folders stay in
    // Custom Scenery. Call it before plan(), which is given this file's path.
    void setIni(const QString& text) const { EXPECT_TRUE(putFile(ini(), text.toUtf8())); }
    QString iniText() const { return QString::fromUtf8(readAll(ini())); }
    // What "Custom Scenery" holds, hidden entries included.
    QStringList held() const
    {
        return QDir(scenery()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                         QDir::Name);
    }

    // Relative names are taken from the temporary folder and absolute paths are kept as they are.
    // The order is kept too: tests index the resulting sources and packs by the order in which
    // they gave them.
    IncomingSet incoming(const QStringList& sources) const
    {
        QStringList paths;
        for (const QString& source : sources)
            paths << (QDir::isAbsolutePath(source) ? source : path(source));
        return findIncoming(paths, data());
    }
    // The input is taken by value, so filling in the two paths leaves the test's own copy alone
    // and it can be changed and used for another plan. Whatever the test set in those two fields
    // is overwritten.
    InstallPlan plan(const IncomingSet& set, PlanInput input = {}) const
    {
        input.iniPath = ini();
        input.dataFolder = data();
        return planInstall(set, input);
    }
    // The fixed time makes the name of an archived folder predictable: "LFXX" replaced in this run
    // becomes "LFXX 2027-01-04 10'20'30". The progress function is passed the amount done and the
    // total, and returning true asks the run to stop.
    InstallRun run(const InstallPlan& plan, std::function<bool(qint64, qint64)> progress = {}) const
    {
        return runInstall(plan, {replacedPacksFolder(data()),
                                 QDateTime(QDate(2027, 1, 4), QTime(10, 20, 30)), progress});
    }
};

// An airport pack whose overlay names an object of the disabled library, one of its own files
// and one of a library nobody has, inside a folder too many; a base mesh beside it; a readme and
// an archive outside both.
QList<TestMember> twoPacks()
{
    // The three objects cover three outcomes: one exported by the disabled library, one present in
    // the pack itself, and one that nothing in the fixture exports. The first and last each give a
    // finding, the middle one none.
    DsfContent overlay;
    overlay.overlay = true;
    overlay.objects = {u"mrx/a.obj"_s, u"objects/own.obj"_s, u"opensceneryx/trees/a.obj"_s};
    return {
        {"Download/LFXX_v2/LFXX/Earth nav data/apt.dat", aptDat({{"LFXX", {47.2, 11.3}}})},
        {"Download/LFXX_v2/LFXX/Earth nav data/+40+010/+47+011.dsf", dsfBytes(overlay)},
        {"Download/LFXX_v2/LFXX/objects/own.obj", "A\n800\nOBJ\n"},
        {"Download/LFXX_v2/LFXX/objects/own.dds", "texture"},
        {"Download/MeshPack/Earth nav data/+50+010/+50+010.dsf", meshDsf()},
        {"Download/readme.txt", "read me"},
        {"Download/extra.zip", "PK"},
    };
}

// Keeps the order of the findings, so a comparison with a list checks their order as well as their
// wording.
QStringList actions(const PlannedPack& pack)
{
    QStringList texts;
    for (const scan::FindingGroup& group : pack.findings)
        texts << group.action();
    return texts;
}

} // namespace

TEST(InstallPlan, eachPackOfAnArchiveGoesOnTopOfItsTierWithItsLibrariesCheckedThenInPlace)
{
    // The three formats share one file name with a neutral extension, so the format has to be told
    // from the content. A fresh fixture for each pass keeps one format's installed packs from
    // turning the next pass into updates.
    for (const char* format : {"zip", "7zip", "tar.gz"}) {
        SCOPED_TRACE(format);
        Install f;
        const QString archive = f.path(u"Download.pack"_s);
        ASSERT_TRUE(writeArchive(archive, format, twoPacks()));
        const QString before = f.iniText();
        const IncomingSet set = f.incoming({archive});
        ASSERT_EQ(set.sources.size(), 1);
        // An archive inside the archive is reported apart from the other files lying outside the
        // packs, and neither stops the packs from being planned.
        EXPECT_EQ(set.sources.constFirst().innerArchives, QStringList{u"Download/extra.zip"_s});
        EXPECT_EQ(set.sources.constFirst().strays, QStringList{u"Download/readme.txt"_s});
        const InstallPlan plan = f.plan(set);
        ASSERT_TRUE(plan.why.isEmpty()) << plan.why.toStdString();
        ASSERT_EQ(plan.packs.size(), 2);
        const PlannedPack& airport = plan.packs.at(0);
        const PlannedPack& mesh = plan.packs.at(1);
        EXPECT_EQ(airport.name, u"LFXX"_s);
        // The root is the folder that directly holds "Earth nav data", so the extra "LFXX_v2"
        // level above it is left out of both the pack's name and the installed path.
        EXPECT_EQ(airport.incoming.packRoot, u"Download/LFXX_v2/LFXX"_s);
        EXPECT_EQ(airport.action, PackAction::New);
        EXPECT_EQ(airport.tier, scan::Tier::Airport);
        EXPECT_EQ(airport.lineAfter, 5);
        EXPECT_EQ(airport.above, u"SCENERY_PACK Custom Scenery/My Airport/"_s);
        EXPECT_EQ(mesh.name, u"MeshPack"_s);
        EXPECT_EQ(mesh.tier, scan::Tier::Mesh);
        EXPECT_EQ(mesh.above, u"SCENERY_PACK Custom Scenery/Base Mesh/"_s);
        // The disabled library is enabled in the same edit; the pack's own object, never unpacked
        // yet, is found; the library nobody has is named by its usual name.
        EXPECT_EQ(plan.needed, QStringList{u"SCENERY_PACK_DISABLED Custom Scenery/MisterX/"_s});
        // Enabling needed libraries is on unless the input turns it off, as the default input used
        // here shows.
        EXPECT_TRUE(plan.neededEnabled);
        EXPECT_EQ(actions(airport), (QStringList{u"Activer « MisterX »"_s,
                                                 u"Installer la bibliothèque « OpenSceneryX »"_s}));
        // Two actions are listed but one blocks: enabling MisterX is part of this plan's own edit,
        // while OpenSceneryX has to be installed by the user. With enabling turned off, the same
        // pack has two.
        EXPECT_EQ(airport.blocking, 1);
        EXPECT_TRUE(mesh.findings.isEmpty());
        // MisterX changes state but keeps its place between the two new lines. Each new pack goes
        // directly above the first entry of its own tier.
        EXPECT_EQ(plan.newText, Header
                                    + u"SCENERY_PACK Custom Scenery/LFXX/\n"
                                      u"SCENERY_PACK Custom Scenery/My Airport/\n"
                                      u"SCENERY_PACK Custom Scenery/MisterX/\n"
                                      u"SCENERY_PACK Custom Scenery/MeshPack/\n"
                                      u"SCENERY_PACK Custom Scenery/Base Mesh/\n"_s);
        // Planning wrote nothing in Custom Scenery.
        EXPECT_EQ(f.held(), (QStringList{u"Base Mesh"_s, u"MisterX"_s, u"My Airport"_s,
                                         u"scenery_packs.ini"_s}));

        const InstallRun run = f.run(plan);
        ASSERT_EQ(run.installed(), 2);
        EXPECT_EQ(run.text, plan.newText);
        EXPECT_EQ(f.iniText(), before); // the caller saves
        // Nothing in the overlay names this texture. It is checked because a pack is installed
        // whole, not just the files that its DSFs refer to.
        EXPECT_EQ(readAll(f.scenery() + u"/LFXX/objects/own.dds"_s), "texture");
        EXPECT_EQ(readAll(f.scenery() + u"/MeshPack/Earth nav data/+50+010/+50+010.dsf"_s),
                  meshDsf());
        // The list includes hidden entries, so it also shows that the run leaves no working folder
        // behind, and that the readme and the inner archive were not copied.
        EXPECT_EQ(f.held(), (QStringList{u"Base Mesh"_s, u"LFXX"_s, u"MeshPack"_s, u"MisterX"_s,
                                         u"My Airport"_s, u"scenery_packs.ini"_s}));
    }
}

#ifdef Q_OS_UNIX
TEST(InstallPlan, ofARawDsfOnlyTheStartIsCopiedForThePlan)
{
    for (const char* format : {"zip", "tar.gz"}) {
        SCOPED_TRACE(format);
        Install f;
        DsfContent big;
        big.overlay = true;
        big.objects = {u"mrx/a.obj"_s};
        // The large raw part makes the DSF's full size far greater than what the plan needs to
        // read, so the two size checks below cannot both pass by chance.
        const QByteArray dsf = dsfBytes(big, noise(8'000'000));
        const QString archive = f.path(u"Big.pack"_s);
        ASSERT_TRUE(
            writeArchive(archive, format, {{"Big/Earth nav data/+40+010/+47+011.dsf", dsf}}));
        const IncomingSet set = f.incoming({archive});
        ASSERT_EQ(set.packs.size(), 1);
        const QString copy =
            set.packs.constFirst().readFrom + u"/Earth nav data/+40+010/+47+011.dsf"_s;
        // The copy reports the full length although most of it was not written, so code that looks
        // at the DSF's size sees the real one.
        EXPECT_EQ(QFileInfo(copy).size(), dsf.size());
        // The struct keyword is needed because the function stat has the same name and hides the
        // type.
        struct stat held
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &held), 0);
        // Size alone cannot show that the rest was left out, so the space allocated on disk is
        // measured, with st_blocks counted in units of 512 bytes. Here that is under 1,000,000
        // bytes for a file of more than 8,000,000.
        EXPECT_LT(qint64(held.st_blocks) * 512, 1'000'000);
        // What the scan reads is all there: the disabled library is found needed.
        EXPECT_EQ(f.plan(set).needed,
                  QStringList{u"SCENERY_PACK_DISABLED Custom Scenery/MisterX/"_s});
    }
}
#endif

#ifdef Q_OS_UNIX
TEST(InstallPlan, accentedNamesInstallUnderALocaleThatIsNotUtf8)
{
    // Names in a 7-Zip are UTF-16, converted through the locale; the user's may be "C".
    const std::string saved = setlocale(LC_ALL, nullptr);
    // The saved name is a std::string because the pointer from setlocale may be invalidated by a
    // later call. The guard restores the locale even when an ASSERT leaves the test early, so that
    // the tests after this one do not run under "C".
    const auto restore = qScopeGuard([&] { setlocale(LC_ALL, saved.c_str()); });
    // The locale belongs to the whole process and is restored only at the end of the test. The
    // 7-Zip archive is thus written before the first switch, while the tar and the zip are written
    // with "C" already in force. Changing the order changes what is tested.
    for (const char* format : {"7zip", "tar.gz", "zip"}) {
        SCOPED_TRACE(format);
        Install f;
        const QString archive = f.path(u"Éloi.pack"_s);
        ASSERT_TRUE(
            writeArchive(archive, format,
                         {{"LFXE Saint-Éloi/Earth nav data/apt.dat", aptDat({{"LFXE", {47, 11}}})},
                          {"LFXE Saint-Éloi/objets/hangar été.obj", "A\n800\nOBJ\n"}}));
        // Read on a thread of its own, as the window's worker, under the "C" locale.
        std::thread([&] {
            // A failed ASSERT in this lambda returns from the lambda alone, so the thread still
            // ends normally and is joined. Joining at once also keeps the variables captured by
            // reference alive.
            setlocale(LC_ALL, "C");
            const InstallPlan plan = f.plan(f.incoming({archive}));
            ASSERT_EQ(plan.packs.size(), 1);
            EXPECT_EQ(plan.packs.constFirst().name, u"LFXE Saint-Éloi"_s);
            ASSERT_TRUE(plan.packs.constFirst().installed)
                << plan.packs.constFirst().why.toStdString();
            const InstallRun run = f.run(plan);
            ASSERT_TRUE(run.outcomes.constFirst().ok)
                << run.outcomes.constFirst().error.toStdString();
            EXPECT_TRUE(
                QFileInfo::exists(f.scenery() + u"/LFXE Saint-Éloi/objets/hangar été.obj"_s));
        }).join();
    }
}
#endif

TEST(InstallPlan, theCopyOfTheArchivesPacksStaysOutOfTheCache)
{
    Install f;
    ASSERT_TRUE(writeArchive(f.path(u"Download.zip"_s), "zip", twoPacks()));
    const QString cacheFile = scan::dsfCachePath(f.data());
    f.plan(f.incoming({u"Download.zip"_s}));
    const QDateTime written = QFileInfo(cacheFile).lastModified();
    // A time is valid only if the file exists, so this first proves that the plan wrote the cache.
    // Without it, the comparison below could pass with two invalid times.
    ASSERT_TRUE(written.isValid());
    // The install's own DSFs are known now: a second plan has nothing new to keep.
    const InstallPlan again = f.plan(f.incoming({u"Download.zip"_s}));
    EXPECT_EQ(again.packs.size(), 2);
    // An unchanged time means the second plan did not write the file again, although it unpacked
    // and scanned the archive's DSFs once more.
    EXPECT_EQ(QFileInfo(cacheFile).lastModified(), written);
    scan::DsfCache cache(cacheFile);
    cache.load();
    // The archive holds two DSFs, so keeping them would give 3 here. Their copies are temporary,
    // and entries for them would pile up with each plan.
    EXPECT_EQ(cache.size(), 1); // Base Mesh's one DSF
}

TEST(InstallPlan, theNewEntriesAreInsertedAndEveryOtherLineKept)
{
    // KHHH is an airport, so it goes above a mesh or a library, enabled or not, and directly after
    // the header when there is no entry. The expected text is compared whole, which catches a lost
    // blank line, a changed comment, or a line end added after "# mine".
    const struct
    {
        const char* what;
        QString ini;
        QString expected;
    } cases[] = {
        {"a header alone", Header, Header + u"SCENERY_PACK Custom Scenery/KHHH/\n"_s},
        {"no final line end, blank lines and a comment kept",
         Header + u"SCENERY_PACK Custom Scenery/Base Mesh/\n\n# mine"_s,
         Header
             + u"SCENERY_PACK Custom Scenery/KHHH/\nSCENERY_PACK Custom Scenery/Base Mesh/\n\n# mine"_s},
        {"blank lines after the last entry kept",
         Header + u"SCENERY_PACK_DISABLED Custom Scenery/MisterX/\n\n\n"_s,
         Header
             + u"SCENERY_PACK Custom Scenery/KHHH/\nSCENERY_PACK_DISABLED Custom "
               u"Scenery/MisterX/\n\n\n"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Install f;
        f.setIni(c.ini);
        ASSERT_TRUE(writeArchive(f.path(u"h.zip"_s), "zip",
                                 {{"KHHH/Earth nav data/apt.dat", aptDat({{"KHHH", {40, -70}}})}}));
        PlanInput input;
        // With enabling off, the inserted line is the one change to expect, and the disabled
        // MisterX entry must come out as it went in.
        input.enableNeeded = false;
        EXPECT_EQ(f.plan(f.incoming({u"h.zip"_s}), input).newText, c.expected);
    }
}

TEST(InstallPlan, aZipOfWindowsNamesThePackAsWindowsShowedIt)
{
    Install f;
    const QString archive = f.path(u"lfxe.zip"_s);
    ASSERT_TRUE(
        writeArchive(archive, "zip",
                     {{"LFXE Saint-Eloi/Earth nav data/apt.dat", aptDat({{"LFXE", {47, 11}}})},
                      {"LFXE Saint-Eloi/objets/hangar.obj", "A\n800\nOBJ\n"}}));
    // Windows's compressed folders write "É" in IBM 437, unmarked.
    QByteArray bytes;
    {
        // The inner scope closes the file before putFile opens the same path for writing.
        QFile file(archive);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        bytes = file.readAll();
    }
    // One byte replaces one byte, so the sizes and offsets recorded in the zip stay right. Names
    // are stored uncompressed, both before each member and in the central directory, and replace()
    // changes all of them; a zip's checksums cover content, not names. The escape ends at "l"
    // because that is not a hexadecimal digit; a following letter from a to f would be read as
    // part of it.
    bytes.replace("Saint-Eloi", "Saint-\x90loi");
    ASSERT_TRUE(putFile(archive, bytes));
    const InstallPlan plan = f.plan(f.incoming({archive}));
    ASSERT_EQ(plan.packs.size(), 1);
    EXPECT_EQ(plan.packs.constFirst().name, u"LFXE Saint-Éloi"_s);
    const InstallRun run = f.run(plan);
    ASSERT_TRUE(run.outcomes.constFirst().ok) << run.outcomes.constFirst().error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(f.scenery() + u"/LFXE Saint-Éloi/objets/hangar.obj"_s));
}

TEST(InstallPlan, withoutEnablingTheLibraryItStaysDisabledAndBlocks)
{
    Install f;
    ASSERT_TRUE(writeArchive(f.path(u"Download.zip"_s), "zip", twoPacks()));
    PlanInput input;
    input.enableNeeded = false;
    const InstallPlan plan = f.plan(f.incoming({u"Download.zip"_s}), input);
    ASSERT_EQ(plan.packs.size(), 2);
    EXPECT_FALSE(plan.neededEnabled);
    EXPECT_TRUE(plan.newText.contains(u"SCENERY_PACK_DISABLED Custom Scenery/MisterX/\n"_s));
    // One for the library left disabled and one for the library that is not installed.
    EXPECT_EQ(plan.packs.at(0).blocking, 2);
    EXPECT_TRUE(plan.hasFindings());
}

TEST(InstallPlan, anUpdateKeepsTheLinesPlaceAndStateAndTheOldFolderGoesToTheArchive)
{
    // Run with the entry disabled and then enabled, because an update must not switch on a pack
    // that the user turned off, nor the reverse.
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        Install f;
        const QString prefix = enabled ? PrefixEnabled : PrefixDisabled;
        f.setIni(Header + u"SCENERY_PACK Custom Scenery/My Airport/\n"_s + prefix
                 + u"Custom Scenery/LFXX/\nSCENERY_PACK Custom Scenery/Base Mesh/\n"_s);
        ASSERT_TRUE(putFile(f.scenery() + u"/LFXX/Earth nav data/apt.dat"_s,
                            aptDat({{"LFXX", {47.2, 11.3}}})));
        // This file is in the old folder and not in the archive, so it tells a replaced folder
        // from one that was merged with the new files.
        ASSERT_TRUE(putFile(f.scenery() + u"/LFXX/stale.txt"_s, "from the old version"));
        // The archive's top is the pack: it is named after the archive.
        ASSERT_TRUE(writeArchive(f.path(u"lfxx.zip"_s), "zip",
                                 {{"Earth nav data/apt.dat", aptDat({{"LFXX", {47.2, 11.3}}})},
                                  {"new.txt", "version 2"}}));
        const QString before = f.iniText();
        const InstallPlan plan = f.plan(f.incoming({u"lfxx.zip"_s}));
        ASSERT_EQ(plan.packs.size(), 1);
        const PlannedPack& pack = plan.packs.constFirst();
        EXPECT_EQ(pack.action, PackAction::Update);
        // The archive is "lfxx.zip", which would give "lfxx". The installed folder is matched
        // without regard to letter case and its spelling wins, so the existing ini line still
        // names it.
        EXPECT_EQ(pack.name, u"LFXX"_s); // the installed folder's letter case
        EXPECT_EQ(pack.replaced, f.scenery() + u"/LFXX"_s);
        EXPECT_EQ(pack.lineAfter, 6);
        EXPECT_EQ(plan.newText, before);

        const InstallRun run = f.run(plan);
        ASSERT_TRUE(run.outcomes.constFirst().ok) << run.outcomes.constFirst().error.toStdString();
        // Built from the pack's name and the time that the fixture passes to the run, so it has to
        // follow any change to that time.
        const QString archived = replacedPacksFolder(f.data()) + u"/LFXX 2027-01-04 10'20'30"_s;
        EXPECT_EQ(run.outcomes.constFirst().archivedAs, archived);
        EXPECT_EQ(readAll(archived + u"/stale.txt"_s), "from the old version");
        EXPECT_FALSE(QFileInfo::exists(f.scenery() + u"/LFXX/stale.txt"_s));
        EXPECT_EQ(readAll(f.scenery() + u"/LFXX/new.txt"_s), "version 2");
        EXPECT_EQ(run.text, before);
    }
}

TEST(InstallRun, withoutAFolderToKeepTheOldOneAnUpdateIsNotMade)
{
    Install f;
    f.setIni(Header + u"SCENERY_PACK Custom Scenery/LFXX/\n"_s);
    ASSERT_TRUE(
        putFile(f.scenery() + u"/LFXX/Earth nav data/apt.dat"_s, aptDat({{"LFXX", {47.2, 11.3}}})));
    ASSERT_TRUE(writeArchive(f.path(u"LFXX.zip"_s), "zip",
                             {{"LFXX/Earth nav data/apt.dat", aptDat({{"LFXX", {47.2, 11.3}}})},
                              {"LFXX/new.txt", "2"}}));
    const InstallPlan plan = f.plan(f.incoming({u"LFXX.zip"_s}));
    ASSERT_EQ(plan.packs.constFirst().action, PackAction::Update);
    // Calls runInstall directly, since the fixture's run() gives a folder for replaced packs and
    // this case needs an empty one. The plan still says Update; the refusal comes from the run.
    const InstallRun run = runInstall(plan, {QString(), QDateTime::currentDateTime(), {}});
    EXPECT_FALSE(run.outcomes.constFirst().ok);
    EXPECT_TRUE(run.outcomes.constFirst().error.contains(u"pas de dossier de données"_s));
    // The old pack is still in place and the new file is absent, so the missing folder was noticed
    // before either was touched.
    EXPECT_TRUE(QFileInfo::exists(f.scenery() + u"/LFXX/Earth nav data/apt.dat"_s));
    EXPECT_FALSE(QFileInfo::exists(f.scenery() + u"/LFXX/new.txt"_s));
}

TEST(InstallPlan, aPackOneFolderTooDeepIsMovedUpAsAnUpdate)
{
    Install f;
    f.setIni(Header + u"SCENERY_PACK Custom Scenery/LFYY/\n"_s);
    ASSERT_TRUE(putFile(f.scenery() + u"/LFYY/LFYY/Earth nav data/apt.dat"_s,
                        aptDat({{"LFYY", {47.2, 11.3}}})));
    // The source is the installed folder itself. The pack found in it is the inner LFYY, whose
    // name is that of the outer folder, so the plan is an update of that folder and not a conflict
    // with it.
    const InstallPlan plan = f.plan(f.incoming({f.scenery() + u"/LFYY"_s}));
    ASSERT_EQ(plan.packs.size(), 1);
    EXPECT_EQ(plan.packs.constFirst().action, PackAction::Update);
    const InstallRun run = f.run(plan);
    ASSERT_TRUE(run.outcomes.constFirst().ok) << run.outcomes.constFirst().error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(f.scenery() + u"/LFYY/Earth nav data/apt.dat"_s));
    // The source lies inside the folder being replaced, so this also covers a run that has to move
    // its own input out of the way.
    EXPECT_FALSE(QFileInfo::exists(f.scenery() + u"/LFYY/LFYY"_s));
}

TEST(InstallPlan, aConflictIsNotInstalledUntilRenamed)
{
    Install f;
    // "paris" is another pack, a library; the archive's "Paris" is an airport.
    ASSERT_TRUE(putFile(f.scenery() + u"/paris/library.txt"_s, LibraryTxt));
    ASSERT_TRUE(writeArchive(f.path(u"a.zip"_s), "zip",
                             {{"Paris/Earth nav data/apt.dat", aptDat({{"LFPG", {49, 2.5}}})}}));
    ASSERT_TRUE(writeArchive(f.path(u"b.zip"_s), "zip",
                             {{"Paris/Earth nav data/apt.dat", aptDat({{"LFPO", {48.7, 2.4}}})}}));
    const IncomingSet set = f.incoming({u"a.zip"_s, u"b.zip"_s});
    const InstallPlan plan = f.plan(set);
    ASSERT_EQ(plan.packs.size(), 2);
    for (const PlannedPack& pack : plan.packs) {
        EXPECT_EQ(pack.action, PackAction::Conflict);
        EXPECT_FALSE(pack.installed);
        EXPECT_TRUE(pack.why.contains(u"« paris » existe déjà"_s)) << pack.why.toStdString();
    }
    // The "paris" folder has no line in the ini, and packs in conflict add none, so the text comes
    // out unchanged.
    EXPECT_EQ(plan.newText, f.iniText());
    EXPECT_EQ(plan.installing(), 0);

    // Renamed, the first is new; the second, of the first's new name, still conflicts.
    PlanInput input;
    // The keys are positions in the plan's packs. The two names differ in letter case alone, which
    // is enough to clash, and the earlier pack gets the name.
    input.renamed = {{0, u"Paris CDG"_s}, {1, u"paris cdg"_s}};
    const InstallPlan renamed = f.plan(set, input);
    EXPECT_EQ(renamed.packs.at(0).action, PackAction::New);
    EXPECT_EQ(renamed.packs.at(0).line, u"SCENERY_PACK Custom Scenery/Paris CDG/"_s);
    EXPECT_EQ(renamed.packs.at(1).action, PackAction::Conflict);
    EXPECT_TRUE(renamed.packs.at(1).why.contains(u"un autre pack donné"_s));
    // A name that cannot be a folder is refused as a conflict's reason, not written.
    input.renamed = {{0, u"../Paris"_s}, {1, u"Orly"_s}};
    const InstallPlan bad = f.plan(set, input);
    // "../Paris" would lead out of Custom Scenery. Refusing it leaves the other pack, with a
    // usable name, unaffected.
    EXPECT_EQ(bad.packs.at(0).action, PackAction::Conflict);
    EXPECT_EQ(bad.packs.at(1).action, PackAction::New);
    // Skipped: planned, not installed.
    input.renamed = {{0, u"Paris CDG"_s}};
    // Pack 0 is free to install but skipped. Pack 1 has lost its new name, so it is "Paris" again
    // and in conflict, and the count drops to 0.
    input.skipped = {0};
    EXPECT_EQ(f.plan(set, input).installing(), 0);
}

TEST(InstallPlan, anArchiveWithAnUnsafeMemberIsRefusedWhole)
{
    Install f;
    ASSERT_TRUE(writeArchive(f.path(u"evil.tar.gz"_s), "tar.gz",
                             {{"Good/library.txt", LibraryTxt}, {"../../outside.txt", "x"}}));
    const InstallPlan plan = f.plan(f.incoming({u"evil.tar.gz"_s}));
    // The archive holds a sound pack too, yet one entry stands for all of it: a single member that
    // climbs out of the folder refuses the rest with it.
    ASSERT_EQ(plan.packs.size(), 1);
    EXPECT_EQ(plan.packs.constFirst().action, PackAction::Refused);
    EXPECT_TRUE(plan.packs.constFirst().why.contains(u"../../outside.txt"_s));
    // A plan with nothing to install can still be run, and it installs nothing.
    EXPECT_EQ(f.run(plan).installed(), 0);
    EXPECT_FALSE(QFileInfo::exists(f.scenery() + u"/Good"_s));
    // From Custom Scenery, "../../" leads up past X-Plane to the temporary folder, so this is
    // where the file would land if its path were followed.
    EXPECT_FALSE(QFileInfo::exists(f.dir.filePath(u"outside.txt"_s)));
}

TEST(InstallPlan, anArchiveThatWouldUnpackPastAHundredTimesItsSizeIsRefusedBeforeAnythingIsWritten)
{
    Install f;
    // 20,000,000 bytes pass the limit when the archive is smaller than 200,000 bytes, and a run of
    // zeros deflates to far less than that.
    ASSERT_TRUE(writeArchive(
        f.path(u"bomb.zip"_s), "zip",
        {{"Bomb/library.txt", LibraryTxt}, {"Bomb/zeros.bin", QByteArray(20'000'000, '\0')}}));
    const InstallPlan plan = f.plan(f.incoming({u"bomb.zip"_s}));
    ASSERT_EQ(plan.packs.size(), 1);
    EXPECT_EQ(plan.packs.constFirst().action, PackAction::Refused);
    EXPECT_TRUE(plan.packs.constFirst().why.contains(u"100 fois"_s));
    EXPECT_EQ(plan.installing(), 0);
    EXPECT_FALSE(QFileInfo::exists(f.scenery() + u"/Bomb"_s));
}

TEST(InstallPlan, whatHoldsNoPackOrCannotBeReadIsNamed)
{
    Install f;
    ASSERT_TRUE(writeArchive(f.path(u"docs.zip"_s), "zip", {{"readme.txt", "x"}}));
    // Starts like a zip but holds nothing readable after that, which separates a damaged archive
    // from the sound one without a pack.
    ASSERT_TRUE(putFile(f.path(u"broken.zip"_s), "PK\x03\x04 not really"));
    const IncomingSet set = f.incoming({u"docs.zip"_s, u"broken.zip"_s, u"missing.zip"_s});
    // A source that fails still has its entry, in the order given, with its own error. One bad
    // source does not stop the others from being looked at.
    ASSERT_EQ(set.sources.size(), 3);
    EXPECT_TRUE(set.packs.isEmpty());
    EXPECT_TRUE(set.sources.at(0).error.contains(u"aucun pack"_s));
    EXPECT_TRUE(set.sources.at(1).error.contains(u"illisible"_s));
    EXPECT_TRUE(set.sources.at(2).error.contains(u"n'existe pas"_s));
}

TEST(InstallPlan, aFolderGivenIsCopiedWithItsLinksAndLeftAsItWas)
{
    Install f;
    const QString source = f.path(u"Downloads/KBBB"_s);
    ASSERT_TRUE(putFile(source + u"/Earth nav data/apt.dat"_s, aptDat({{"KBBB", {40, -70}}})));
    ASSERT_TRUE(putFile(source + u"/objects/a.obj"_s, "A\n800\nOBJ\n"));
    // The link's target is relative, so what it points to depends on the folder that holds the
    // link.
    ASSERT_TRUE(QFile::link(u"a.obj"_s, source + u"/objects/b.obj"_s));
    const InstallPlan plan = f.plan(f.incoming({source}));
    ASSERT_EQ(plan.packs.size(), 1);
    EXPECT_EQ(plan.packs.constFirst().action, PackAction::New);
    EXPECT_EQ(plan.packs.constFirst().lineAfter, 5);
    const InstallRun run = f.run(plan);
    ASSERT_TRUE(run.outcomes.constFirst().ok) << run.outcomes.constFirst().error.toStdString();
    // symLinkTarget() gives an absolute path. It lies in the installed folder, so the link was
    // copied as a relative link; one made absolute would still point into Downloads.
    EXPECT_EQ(QFileInfo(f.scenery() + u"/KBBB/objects/b.obj"_s).symLinkTarget(),
              f.scenery() + u"/KBBB/objects/a.obj"_s);
    EXPECT_TRUE(QFileInfo::exists(source + u"/objects/a.obj"_s));
}

TEST(InstallRun, aCancelledInstallLeavesNothingAndPutsTheOldFolderBack)
{
    Install f;
    f.setIni(Header + u"SCENERY_PACK Custom Scenery/LFXX/\n"_s);
    ASSERT_TRUE(
        putFile(f.scenery() + u"/LFXX/Earth nav data/apt.dat"_s, aptDat({{"LFXX", {47.2, 11.3}}})));
    ASSERT_TRUE(writeArchive(f.path(u"first.zip"_s), "zip",
                             {{"LFXX/Earth nav data/apt.dat", aptDat({{"LFXX", {47.2, 11.3}}})},
                              {"LFXX/new.txt", noise(100'000)}}));
    // The sizes decide where the run stops. The first pack is about 100,000 bytes and the second
    // about 3,000,000, so half of the total, some 1,550,000, is reached well inside the second.
    // Making the first one larger could move the stop before its installation is complete.
    ASSERT_TRUE(writeArchive(f.path(u"second.zip"_s), "zip",
                             {{"KCCC/Earth nav data/apt.dat", aptDat({{"KCCC", {40, -70}}})},
                              {"KCCC/big.bin", noise(3'000'000)}}));
    const InstallPlan plan = f.plan(f.incoming({u"first.zip"_s, u"second.zip"_s}));
    ASSERT_EQ(plan.installing(), 2);
    const QStringList before = f.held();
    // Stopped in the middle of the second pack, once the first is in place.
    const InstallRun run = f.run(plan, [](qint64 done, qint64 total) { return done > total / 2; });
    EXPECT_TRUE(run.cancelled) << run.outcomes.at(0).error.toStdString() << " / "
                               << run.outcomes.at(1).error.toStdString();
    // The first pack was already in place when the run stopped, so a count of 0 means that it was
    // undone.
    EXPECT_EQ(run.installed(), 0);
    // The text goes back to the one the plan started from, so a caller that saved it would not add
    // lines for packs that are not there.
    EXPECT_EQ(run.text, plan.iniText);
    EXPECT_EQ(f.held(), before);
    EXPECT_FALSE(QFileInfo::exists(f.scenery() + u"/LFXX/new.txt"_s));
    EXPECT_TRUE(QFileInfo::exists(f.scenery() + u"/LFXX/Earth nav data/apt.dat"_s));
}

TEST(InstallRun, anArchiveReplacedSinceThePlanIsCheckedAgainBeforeAnythingIsWritten)
{
    Install f;
    const QString archive = f.path(u"KGGG.tar.gz"_s);
    ASSERT_TRUE(writeArchive(archive, "tar.gz",
                             {{"KGGG/Earth nav data/apt.dat", aptDat({{"KGGG", {40, -70}}})}}));
    const InstallPlan plan = f.plan(f.incoming({archive}));
    ASSERT_EQ(plan.installing(), 1);
    ASSERT_TRUE(QFile::remove(archive));
    // The path stays the same and the content changes, so the run cannot rely on what the plan
    // saw. The new member starts inside the pack's folder and climbs out of it, which a check of
    // the first folder name alone would miss.
    ASSERT_TRUE(writeArchive(archive, "tar.gz",
                             {{"KGGG/Earth nav data/apt.dat", aptDat({{"KGGG", {40, -70}}})},
                              {"KGGG/../../escape.txt", "x"}}));
    const InstallRun run = f.run(plan);
    EXPECT_FALSE(run.outcomes.constFirst().ok);
    EXPECT_TRUE(run.outcomes.constFirst().error.contains(u"escape.txt"_s))
        << run.outcomes.constFirst().error.toStdString();
    EXPECT_EQ(f.held(),
              (QStringList{u"Base Mesh"_s, u"MisterX"_s, u"My Airport"_s, u"scenery_packs.ini"_s}));
}

TEST(InstallRun, aPackThatFailsLeavesNothingAndItsLineIsNotAdded)
{
    Install f;
    ASSERT_TRUE(writeArchive(f.path(u"two.zip"_s), "zip",
                             {{"KDDD/Earth nav data/apt.dat", aptDat({{"KDDD", {40, -70}}})},
                              {"KEEE/Earth nav data/apt.dat", aptDat({{"KEEE", {41, -70}}})}}));
    const InstallPlan plan = f.plan(f.incoming({u"two.zip"_s}));
    ASSERT_EQ(plan.installing(), 2);
    // Another program made a folder of the second's name since the plan.
    ASSERT_TRUE(QDir().mkpath(f.scenery() + u"/KEEE"_s));
    const InstallRun run = f.run(plan);
    // Unlike a cancelled run, a failed pack does not undo the others: KDDD stays in place and
    // keeps its line.
    EXPECT_TRUE(run.outcomes.at(0).ok);
    EXPECT_FALSE(run.outcomes.at(1).ok);
    EXPECT_TRUE(run.outcomes.at(1).error.contains(u"existe déjà"_s));
    EXPECT_EQ(run.failed(), 1);
    EXPECT_TRUE(run.text.contains(u"Custom Scenery/KDDD/"_s));
    EXPECT_FALSE(run.text.contains(u"Custom Scenery/KEEE/"_s));
    // The folder made by the other program is not written into, even though it is empty.
    EXPECT_TRUE(QDir(f.scenery() + u"/KEEE"_s).isEmpty());
}

TEST(SamePack, versionsOfOnePackAreToldFromOtherPacks)
{
    // Builds the facts of a pack folder that may hold one airport, one DSF or a library. Empty
    // arguments leave their list empty, so each case compares by what it names.
    const auto facts = [](const QByteArray& airport, const QString& dsf, bool library) {
        scan::PackFacts f;
        f.place = scan::PackFacts::Place::Folder;
        // One root item keeps these packs from looking like the empty folder below, which counts
        // as the same pack as whatever is to be installed there.
        f.rootItems = {{u"x"_s, scan::Folder::Item::Kind::File, true}};
        // Both initializers go by position, so reordering the members of those structs would
        // change what is set here.
        if (!airport.isEmpty())
            f.airports = {{airport, {}, {}, {}, {}}};
        if (!dsf.isEmpty())
            f.dsfs = {{dsf, {}, true, false, {}, {}}};
        f.library = library;
        return f;
    };
    scan::PackFacts empty;
    empty.place = scan::PackFacts::Place::Folder;
    // Has no airport of its own, so it can match only through the pack nested in it.
    scan::PackFacts nested = empty;
    nested.rootItems = {{u"LFPG"_s, scan::Folder::Item::Kind::Folder, true}};
    nested.nestedPack = u"LFPG"_s;
    // Carries the same airport as the incoming pack, so that nothing but its place can make the
    // answer false.
    scan::PackFacts notAFolder = facts("LFPG", {}, false);
    notAFolder.place = scan::PackFacts::Place::NotAFolder;
    const QString tile = u"Earth nav data/+40+010/+47+011.dsf"_s;
    const struct
    {
        const char* what;
        scan::PackFacts installed;
        scan::PackFacts incoming;
        bool same;
    } cases[] = {
        {"same airport, another letter case", facts("lfpg", {}, false), facts("LFPG", {}, false),
         true},
        {"same DSF", facts({}, tile, false), facts({}, tile.toUpper(), false), true},
        {"two libraries", facts({}, {}, true), facts({}, {}, true), true},
        {"an empty folder", empty, facts("LFPG", {}, false), true},
        {"the pack one folder too deep", nested, facts("LFPG", {}, false), true},
        {"another airport", facts("LFPO", {}, false), facts("LFPG", {}, false), false},
        {"a library and an airport", facts({}, {}, true), facts("LFPG", {}, false), false},
        {"a file of that name", notAFolder, facts("LFPG", {}, false), false},
    };
    // The last argument is the name under which the incoming pack would be installed. A failure
    // prints the case's text, and the loop goes on to the others.
    for (const auto& c : cases)
        EXPECT_EQ(samePack(c.installed, c.incoming, u"LFPG"_s), c.same) << c.what;
}
