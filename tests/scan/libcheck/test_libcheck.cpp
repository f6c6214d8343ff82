/*
 * Checks how the names inside DSFs are matched against packs and libraries, and what the user is
 * then told. Most tests build a folder on disk, turn it into an Install through listInstall and
 * readPacks or through scanInstall, pass it to checkLibraries, and compare the findings, unused
 * libraries and warnings. CheckInstall is the shared sample; its files and ini text are tied to
 * the expected lists, so a change to one usually means a change to the other. Later tests cover
 * the answer kept between scans, the warnings about disabled libraries, and files that cannot be
 * read.
 */
#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "scan/formats/dsf.h"
#include "scan/install/install.h"
#include "scan/install/installscan.h"
#include "scan/libcheck/exporters.h"
#include "scan/libcheck/findings.h"
#include "scan/libcheck/libcheck.h"
#include "scan/libcheck/residue.h"
#include "support/fixtures.h"
#include "support/packbuilder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;
using namespace kv::scan;
using kv::test::dis;
using kv::test::dsfBytes;
using kv::test::en;
using kv::test::libraryTxt;
using kv::test::writeFile;

namespace {

// An X-Plane folder: an airport whose one DSF names a path of each outcome, the libraries it
// may find them in, and X-Plane's own default scenery.
class CheckInstall : public kv::test::XPlaneFolder
{
public:
    // Passing false leaves out only X-Plane's own library.txt, so any difference in the results
    // comes from that one file.
    explicit CheckInstall(bool withDefaultScenery = true)
    {
        if (withDefaultScenery)
            writeFile(root(u"Resources/default scenery/airport scenery/library.txt"_s),
                      libraryTxt({u"EXPORT lib/airport/x.pol polygons/x.pol"_s}));
        // Findings follow the order of these lists: terrains, objects, polygons, then networks.
        // The first test compares by position, so a name added here that does not resolve needs an
        // entry at the same place there.
        kv::test::DsfContent content;
        content.terrains = {u"terrain_Water"_s, u"terrain/own.ter"_s, u"lib/g10/missing.ter"_s};
        content.objects = {u"opensceneryx/obj/a.obj"_s,
                           u"mrx/obj/b.obj"_s,
                           u"sam/jetway.obj"_s,
                           u"objects/Hangar.obj"_s,
                           u"../outside.obj"_s,
                           u"gone/lib/c.obj"_s,
                           u"both/x.obj"_s,
                           u"own/y.obj"_s,
                           u"mrx/stand.obj"_s,
                           u"/etc/passwd"_s};
        content.polygons = {u"lib/airport/x.pol"_s};
        content.networks = {u"lib/g10/roads.net"_s};
        writeFile(pack(u"Airport A/Earth nav data/+40+010/+47+011.dsf"_s), dsfBytes(content));
        writeFile(pack(u"Airport A/terrain/own.ter"_s), "A\n800\nTERRAIN\n");
        // The DSF asks for objects/Hangar.obj. The capital is the only difference, which must be
        // reported as a matter of case and not as a missing file.
        writeFile(pack(u"Airport A/objects/hangar.obj"_s), "I\n800\nOBJ\n");
        writeFile(pack(u"Airport A/own/y.obj"_s), "I\n800\nOBJ\n");
        // Lies beside the packs, exactly where ../outside.obj would lead from Airport A, so the
        // path is refused although a file exists there.
        writeFile(pack(u"outside.obj"_s), "I\n800\nOBJ\n");
        // Both names are backups, but only sam/jetway.obj ends as a placeholder: mrx/stand.obj is
        // also exported by the disabled MisterX, and that answer wins.
        writeFile(pack(u"Airport A/library.txt"_s),
                  libraryTxt({u"EXPORT_BACKUP sam/jetway.obj objects/stand.obj"_s,
                              u"EXPORT_BACKUP mrx/stand.obj objects/stand.obj"_s}));
        // Never loaded by X-Plane: a name that is no tile's.
        writeFile(pack(u"Airport A/Earth nav data/+40+010/x.dsf"_s),
                  dsfBytes({false, {u"never/read.ter"_s}, 0}));
        writeFile(pack(u"OpenSceneryX/library.txt"_s),
                  libraryTxt({u"EXPORT opensceneryx/obj/a.obj objects/a.obj"_s,
                              u"EXPORT both/x.obj objects/x.obj"_s}));
        // While MisterX is disabled its four exports behave differently: both/x.obj is found in
        // OpenSceneryX and own/y.obj in the airport itself, so only the two mrx names are reported
        // as disabled.
        writeFile(
            pack(u"MisterX/library.txt"_s),
            libraryTxt({u"EXPORT mrx/obj/b.obj objects/b.obj"_s,
                        u"EXPORT both/x.obj objects/x.obj"_s, u"EXPORT own/y.obj objects/y.obj"_s,
                        u"EXPORT mrx/stand.obj objects/s.obj"_s}));
        writeFile(pack(u"Unused Lib/library.txt"_s),
                  libraryTxt({u"EXPORT unused/x.obj objects/x.obj"_s}));
        // A plugin's own library: the plugin manages it, it is never called unused.
        writeFile(root(u"Resources/plugins/SAM/lib/SAM_Library/library.txt"_s),
                  libraryTxt({u"EXPORT samplugin/x.obj objects/x.obj"_s}));
        // A disabled airport's DSF is not read: its names are never reported.
        writeFile(pack(u"Old Airport/Earth nav data/+40+010/+47+012.dsf"_s),
                  dsfBytes({false, {u"old/missing.ter"_s}, 0}));
    }

    QString root(const QString& relative = {}) const
    {
        return relative.isEmpty() ? dir.path() : dir.filePath(relative);
    }
    // The caller can replace the MisterX line alone, which is how tests enable that library
    // without touching the other entries. SAM_Library is given by its full path because it lies
    // under Resources/plugins.
    QString iniText(const QString& misterX = dis(u"MisterX"_s)) const
    {
        return u"I\n1000 Version\nSCENERY\n\n"_s
               + QStringList{en(u"Airport A"_s),
                             en(u"OpenSceneryX"_s),
                             misterX,
                             en(u"Unused Lib"_s),
                             dis(u"Old Airport"_s),
                             u"SCENERY_PACK "_s + root(u"Resources/plugins/SAM/lib/SAM_Library/"_s)}
                     .join(u'\n')
               + u'\n';
    }
    // Reads the disk again at each call, so files changed since the last call are seen.
    // EXPECT_TRUE is used because gtest's ASSERT macros cannot stand in a function that returns a
    // value.
    Install install() const
    {
        Install install = listInstall(iniText(), root());
        EXPECT_TRUE(readPacks(install, {}, nullptr));
        return install;
    }
};

TEST(CheckLibraries, eachNameResolvesAsXPlaneResolvesIt)
{
    const CheckInstall files;
    const std::optional<LibraryCheck> check = checkLibraries(files.install(), {});
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->defaultScenery);
    // Airport A is the only enabled pack here with a DSF, hence one entry; the libraries and the
    // disabled Old Airport add none.
    ASSERT_EQ(check->packs.size(), 1);
    EXPECT_EQ(check->packs.constFirst().line, en(u"Airport A"_s));
    struct Expected
    {
        QString path;
        RefStatus status;
        RefKind kind;
        // The ini line of the pack that explains the status: the disabled library, or the pack
        // holding the placeholder. It stays empty when no pack can be named.
        QString by;
    };
    const Expected expected[] = {
        {u"lib/g10/missing.ter"_s, RefStatus::Missing, RefKind::Terrain, {}},
        {u"mrx/obj/b.obj"_s, RefStatus::Disabled, RefKind::Object, dis(u"MisterX"_s)},
        {u"sam/jetway.obj"_s, RefStatus::Placeholder, RefKind::Object, en(u"Airport A"_s)},
        {u"objects/Hangar.obj"_s, RefStatus::Case, RefKind::Object, {}},
        // A path that climbs out of the pack is never looked for there, even where a file is.
        {u"../outside.obj"_s, RefStatus::Missing, RefKind::Object, {}},
        {u"gone/lib/c.obj"_s, RefStatus::Missing, RefKind::Object, {}},
        // A disabled library comes before a stand-in.
        {u"mrx/stand.obj"_s, RefStatus::Disabled, RefKind::Object, dis(u"MisterX"_s)},
        {u"/etc/passwd"_s, RefStatus::Missing, RefKind::Object, {}},
        {u"lib/g10/roads.net"_s, RefStatus::Missing, RefKind::Network, {}},
    };
    const PackCheck& pack = check->packs.constFirst();
    // Must stop the test on a mismatch, because the loop below uses the same index for both lists.
    ASSERT_EQ(pack.findings.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < pack.findings.size(); ++i) {
        SCOPED_TRACE(expected[i].path.toStdString());
        const Finding& finding = pack.findings[i];
        EXPECT_EQ(check->pathOf(finding), expected[i].path);
        EXPECT_EQ(finding.status, expected[i].status);
        EXPECT_EQ(finding.kind, expected[i].kind);
        EXPECT_EQ(check->byOf(finding), expected[i].by);
        EXPECT_EQ(pack.dsfOf(finding), u"Earth nav data/+40+010/+47+011.dsf"_s);
    }
    // Found: built-in water, the pack's own terrain, an enabled export (before a disabled one), the
    // pack's own file (before a disabled export), X-Plane's own polygons.
    EXPECT_EQ(check->unusedLibraries, QStringList{en(u"Unused Lib"_s)});
    // The DSF X-Plane never loads is named, not checked.
    ASSERT_EQ(check->warnings.size(), 1);
    EXPECT_TRUE(check->warnings.constFirst().contains(u"x.dsf"_s));
}

TEST(CheckLibraries, eachFindingSaysWhoMendsItAndHow)
{
    // Uses a folder of its own, not CheckInstall, so that each name fails for a reason that calls
    // for a particular remedy.
    QTemporaryDir dir;
    const auto put = [&](const QString& relative, const QByteArray& bytes) {
        writeFile(dir.filePath(relative), bytes);
    };
    put(u"Resources/default scenery/airport scenery/library.txt"_s,
        libraryTxt({u"EXPORT lib/airport/x.pol polygons/x.pol"_s}));
    kv::test::DsfContent content;
    content.terrains = {u"terrain/25392_34352_BI16.ter"_s};
    // None of the names in this DSF resolves, so each gives a finding: one terrain, eleven objects
    // and one polygon make the thirteen entries expected below.
    content.objects = {u"FaireyBattle.obj"_s, u"objects/gone.obj"_s, u"../outside.obj"_s,
                       u"facades/x.fac"_s,    u"ruscenery/x.obj"_s,  u"opensceneryx/new.obj"_s,
                       u"own/z.obj"_s,        u"mrx/b.obj"_s,        u"Objects/Here.obj"_s,
                       u"lib/g10/z.obj"_s,    u"/own/abs.obj"_s};
    content.polygons = {u"lib/airport/y.pol"_s};
    put(u"Custom Scenery/Ortho/Earth nav data/+40+010/+47+011.dsf"_s, dsfBytes(content));
    // A neighbour of the wanted file, BI17 instead of BI16. It gives the pack a terrain folder,
    // which points to an incomplete pack and not to a library to install.
    put(u"Custom Scenery/Ortho/terrain/25392_34352_BI17.ter"_s, "A\n800\nTERRAIN\n");
    put(u"Custom Scenery/Ortho/objects/here.obj"_s, "I\n800\nOBJ\n");
    // Gives the pack an own folder as well, but MisterX exports own/y.obj. That export decides for
    // own/z.obj, which is therefore put down to the library.
    put(u"Custom Scenery/Ortho/own/y.obj"_s, "I\n800\nOBJ\n");
    put(u"Custom Scenery/OpenSceneryX/library.txt"_s,
        libraryTxt({u"EXPORT opensceneryx/a.obj objects/a.obj"_s}));
    put(u"Custom Scenery/MisterX/library.txt"_s,
        libraryTxt({u"EXPORT own/y.obj objects/y.obj"_s, u"EXPORT mrx/b.obj objects/b.obj"_s}));
    // The ini text goes straight to listInstall, so no scenery_packs.ini is needed in the folder.
    Install install = listInstall(
        u"I\n1000 Version\nSCENERY\n\n"_s
            + QStringList{en(u"Ortho"_s), en(u"OpenSceneryX"_s), dis(u"MisterX"_s)}.join(u'\n')
            + u'\n',
        dir.path());
    ASSERT_TRUE(readPacks(install, {}, nullptr));
    const std::optional<LibraryCheck> check = checkLibraries(install, {});
    ASSERT_TRUE(check);
    ASSERT_EQ(check->packs.size(), 1);
    const PackCheck& pack = check->packs.constFirst();

    struct Expected
    {
        QString path;
        Scope scope;
        QString action;
        QString library; // as JSON names it
    };
    const QString reinstall = u"Réinstaller le pack (fichiers absents)"_s;
    // The advice depends on what is known of the family. One that no library exports is to be
    // installed, one exported without this name is to be updated, and a name held by a disabled
    // library means enabling it. For facades the text leaves both causes open, a library or a file
    // absent from the pack.
    const Expected expected[] = {
        // The pack has a terrain folder, and no library exports under it.
        {u"terrain/25392_34352_BI16.ter"_s, Scope::Pack, reinstall, {}},
        {u"FaireyBattle.obj"_s, Scope::Pack, reinstall, {}},
        {u"objects/gone.obj"_s, Scope::Pack, reinstall, {}},
        {u"../outside.obj"_s, Scope::Pack, reinstall, {}},
        // Absolute: never a library's, even under a folder a library exports.
        {u"/own/abs.obj"_s, Scope::Pack, reinstall, {}},
        {u"facades/x.fac"_s, Scope::Library,
         u"Installer la bibliothèque « facades » ou fichier absent du pack"_s, u"facades"_s},
        {u"ruscenery/x.obj"_s, Scope::Library, u"Installer la bibliothèque « RuScenery »"_s,
         u"RuScenery"_s},
        {u"opensceneryx/new.obj"_s, Scope::Library,
         u"Installer la bibliothèque à jour : « OpenSceneryX » n'exporte pas ces noms"_s,
         u"OpenSceneryX"_s},
        // The pack has the folder, but a library (disabled, even) exports under it.
        {u"own/z.obj"_s, Scope::Library,
         u"Installer la bibliothèque à jour : « MisterX » n'exporte pas ces noms"_s, u"MisterX"_s},
        {u"mrx/b.obj"_s, Scope::Library, u"Activer « MisterX »"_s, u"MisterX"_s},
        {u"Objects/Here.obj"_s,
         Scope::Pack,
         u"Corriger la casse : « Objects/Here.obj » s'écrit « objects/here.obj » sur le disque"_s,
         {}},
        {u"lib/g10/z.obj"_s, Scope::Library, u"Installer la bibliothèque « lib/g10 »"_s,
         u"lib/g10"_s},
        {u"lib/airport/y.pol"_s, Scope::Library,
         u"Installer la bibliothèque à jour : « X-Plane (Resources/default scenery) » n'exporte "
         u"pas "
         u"ces noms"_s,
         u"X-Plane (Resources/default scenery)"_s},
    };
    ASSERT_EQ(pack.findings.size(), qsizetype(std::size(expected)));
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.path.toStdString());
        // Looked up by path because the expected list is arranged by reason, not in the order of
        // the DSF.
        const auto finding =
            std::find_if(pack.findings.begin(), pack.findings.end(),
                         [&](const Finding& f) { return check->pathOf(f) == e.path; });
        ASSERT_NE(finding, pack.findings.end());
        EXPECT_EQ(finding->scope, e.scope);
        // Works out the group for one finding by itself, so the wording is checked name by name
        // before groupedFindings puts names together.
        const FindingGroup group = groupOf(*check, pack, *finding, e.path);
        EXPECT_EQ(group.action(), e.action);
        EXPECT_EQ(group.library, e.library);
    }
    // Grouped by what mends them: the enabling first, the pack's own files together.
    const QList<FindingGroup> groups = groupedFindings(*check, pack);
    ASSERT_FALSE(groups.isEmpty());
    EXPECT_EQ(groups.constFirst().remedy, Remedy::Enable);
    // The entry is the whole ini line, disabled marker included, whereas the library field above
    // holds just the name MisterX.
    EXPECT_EQ(groups.constFirst().entry, dis(u"MisterX"_s));
    const auto own = std::find_if(groups.begin(), groups.end(), [](const FindingGroup& g) {
        return g.remedy == Remedy::Reinstall;
    });
    ASSERT_NE(own, groups.end());
    // The five entries above that carry the reinstall text. Objects/Here.obj is also the pack's
    // own problem, but it needs a rename, so it is not among them.
    EXPECT_EQ(own->paths.size(), 5);
}

TEST(CheckLibraries, withoutXPlanesOwnLibrariesLibPathsAreUnverifiedAndSaidOnce)
{
    const CheckInstall files(false);
    const std::optional<LibraryCheck> check = checkLibraries(files.install(), {});
    ASSERT_TRUE(check);
    EXPECT_FALSE(check->defaultScenery);
    QStringList unverified;
    for (const Finding& f : check->packs.constFirst().findings) {
        // With X-Plane's libraries absent, a lib/ name may well exist, so it must not be called
        // missing. Even lib/g10/missing.ter, reported missing in the first test, is only
        // unverified here.
        if (f.status == RefStatus::Unverified)
            unverified << check->pathOf(f);
        if (check->pathOf(f) == u"lib/airport/x.pol") {
            EXPECT_EQ(f.status, RefStatus::Unverified);
        }
    }
    EXPECT_EQ(unverified, (QStringList{u"lib/g10/missing.ter"_s, u"lib/airport/x.pol"_s,
                                       u"lib/g10/roads.net"_s}));
    // Three names are unverified, but the reason is the same for all of them and must appear in a
    // single warning.
    EXPECT_EQ(check->warnings.filter(u"lib/"_s).size(), 1);
}

TEST(CheckLibraries, aDamagedDsfIsNamedAndNoneOfItsNamesIsChecked)
{
    const CheckInstall files;
    // A name without its final NUL: X-Plane cannot use the file.
    QByteArray dsf = dsfBytes({false, {u"damaged/x.ter"_s}, 0});
    // The name is 13 characters long, so its start plus 13 is the position of the NUL that ends
    // it. Overwriting that byte leaves the file length unchanged and the name without an end.
    const qsizetype nul = dsf.indexOf(QByteArray("damaged/x.ter")) + 13;
    dsf[nul] = 'y';
    writeFile(files.pack(u"Airport A/Earth nav data/+40+010/+47+013.dsf"_s), dsf);
    const std::optional<LibraryCheck> check = checkLibraries(files.install(), {});
    ASSERT_TRUE(check);
    // The sound DSF in the same folder still gives findings, so this loop has names to go through,
    // and none may come from the damaged file.
    for (const Finding& f : check->packs.constFirst().findings)
        EXPECT_FALSE(check->pathOf(f).startsWith(u"damaged"_s));
    EXPECT_EQ(check->warnings.filter(u"+47+013.dsf"_s).size(), 1);
}

TEST(CheckLibraries, stopsWhenAsked)
{
    const CheckInstall files;
    // A callback that returns true must end the check with no result at all, not with a partial
    // list that could pass for a complete one. The install itself is read without a callback, so
    // only the check is stopped.
    EXPECT_FALSE(checkLibraries(files.install(), [](qsizetype, qsizetype) { return true; }));
}

// Everything a check says, one line each, to compare two checks whole.
QStringList said(const LibraryCheck& check)
{
    // Nothing is sorted, so two checks compare equal only if they also report in the same order.
    QStringList lines;
    for (const PackCheck& pack : check.packs) {
        for (const Finding& f : pack.findings)
            lines << QStringList{pack.line,          check.pathOf(f), refStatusKey(f.status),
                                 refKindKey(f.kind), pack.dsfOf(f),   check.byOf(f)}
                         .join(u'|');
    }
    return lines + check.unusedLibraries + check.warnings;
}

TEST(CheckLibraries, aSecondScanAnswersFromTheCacheWithoutItsTablesAndSeesEveryChange)
{
    const CheckInstall files;
    const QString ini = files.pack(u"scenery_packs.ini"_s);
    // scanInstall takes the path of an ini file, unlike listInstall, which takes its text, so the
    // file has to exist.
    writeFile(ini, files.iniText().toUtf8());
    // Kept for the whole test: each call of cached finds here what the previous one saved.
    QTemporaryDir data;
    // What a scan with the data folder says, and what one with none says.
    const auto cached = [&](bool* fromCache = nullptr) {
        const InstallScan scanned = scanInstall({ini, data.path(), {}, {}, residueKeeper()});
        EXPECT_TRUE(scanned.install);
        if (fromCache) {
            // Answered by what the cache kept: the DSFs' tables were not even read.
            *fromCache =
                scanned.install->slot.has_value()
                && scanned.install->packs.constFirst().facts.dsfs.constFirst().names.pending;
        }
        return said(*checkLibraries(*scanned.install, {}));
    };
    // An empty data folder at each call forces everything to be read, which gives the answer that
    // the cached one is measured against.
    const auto fresh = [&] {
        QTemporaryDir none;
        return said(
            *checkLibraries(*scanInstall({ini, none.path(), {}, {}, residueKeeper()}).install, {}));
    };
    const QStringList first = cached();
    // A third route, with neither cache nor slot, must agree too. The comparison belongs before
    // the changes, because install() keeps using the default text in which MisterX is disabled.
    EXPECT_EQ(first, said(*checkLibraries(files.install(), {})));
    bool fromCache = false;
    EXPECT_EQ(cached(&fromCache), first);
    EXPECT_TRUE(fromCache);

    // Each change is seen: the cached answer is the fresh one, and not the one before.
    const struct
    {
        // The changes pile up on the same folder and run in this order, so each must alter the
        // report left by those before it.
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"a library enabled", [&] { writeFile(ini, files.iniText(en(u"MisterX"_s)).toUtf8()); }},
        {"a file put in the pack",
         [&] { writeFile(files.pack(u"Airport A/gone/lib/c.obj"_s), "I\n800\nOBJ\n"); }},
        {"a library that exports less",
         [&] {
             // opensceneryx/obj/a.obj loses its only export and becomes a finding, while
             // both/x.obj stays exported.
             writeFile(files.pack(u"OpenSceneryX/library.txt"_s),
                       libraryTxt({u"EXPORT both/x.obj objects/x.obj"_s}));
         }},
        {"X-Plane's own libraries gone",
         [&] { QDir(files.root(u"Resources"_s)).removeRecursively(); }},
        {"a DSF that names other things",
         [&] {
             // terrain_Water is built in, so new/place.ter is the one name left to report, and the
             // findings of the old DSF must all disappear.
             writeFile(files.pack(u"Airport A/Earth nav data/+40+010/+47+011.dsf"_s),
                       dsfBytes({false, {u"terrain_Water"_s, u"new/place.ter"_s}, 0}));
         }},
    };
    QStringList before = first;
    for (const auto& c : changes) {
        c.change();
        // Runs before fresh and against the kept data, so an outdated answer would show up in the
        // comparisons below.
        const QStringList now = cached();
        EXPECT_EQ(now, fresh()) << c.what;
        // Equality with the fresh scan would also hold if the change had no effect on the report;
        // this makes sure it had one.
        EXPECT_NE(now, before) << c.what;
        before = now;
    }
}

TEST(NeededLibraryWarnings, nameEachDisabledLibraryThatEnabledPacksNeed)
{
    // Airport A needs two names from MisterX, mrx/obj/b.obj and mrx/stand.obj, yet the expected
    // number is 1, because packs are counted and not names.
    const CheckInstall files;
    // Named by its folder, with the number of enabled packs that need it.
    EXPECT_EQ(neededLibraryWarnings(files.install()),
              QStringList{kv::FillPlaceholders(Localisation::Scan_WarnLibDesactivee(),
                                               {u"MisterX"_s, u"1"_s})});
    // Enabled, it is no longer said.
    Install enabled = listInstall(files.iniText(en(u"MisterX"_s)), files.root());
    ASSERT_TRUE(readPacks(enabled, {}, nullptr));
    EXPECT_TRUE(neededLibraryWarnings(enabled).isEmpty());
}

#ifdef Q_OS_UNIX
// A library.txt or a DSF that cannot be read as a file (a FIFO, a folder, a link to a device or to
// itself) is never waited on, and the check names each.
TEST(CheckLibraries, everyFileItCannotUseIsNamedAndNoneIsWaitedOn)
{
    kv::test::XPlaneFolder xp;
    // An ASSERT that fails in this lambda leaves only the lambda; the test itself goes on.
    const auto fifo = [](const QString& path) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    };
    const auto link = [](const QString& target, const QString& path) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        ASSERT_TRUE(QFile::link(target, path));
    };
    fifo(xp.pack(u"Fifo Lib/library.txt"_s));
    ASSERT_TRUE(QDir().mkpath(xp.pack(u"Folder Lib/library.txt"_s)));
    // /dev/zero never reaches an end, so reading it until the end of the file would never finish.
    link(u"/dev/zero"_s, xp.pack(u"Zero Lib/library.txt"_s));
    // The link names itself as its target, so following it leads to no file.
    link(xp.pack(u"Loop Lib/library.txt"_s), xp.pack(u"Loop Lib/library.txt"_s));
    const QString bucket = u"Airport/Earth nav data/+40+010/"_s;
    // The only DSF here that can be read. Its name is exported by no library, so it must give a
    // finding, proving that the bad neighbours did not stop the check.
    writeFile(xp.pack(bucket + u"+47+011.dsf"_s), dsfBytes({false, {u"gone/a.ter"_s}, 0}));
    fifo(xp.pack(bucket + u"+47+012.dsf"_s));
    ASSERT_TRUE(QDir().mkpath(xp.pack(bucket + u"+47+013.dsf"_s)));
    link(u"/dev/zero"_s, xp.pack(bucket + u"+47+014.dsf"_s));
    xp.writeIni({en(u"Airport"_s), en(u"Fifo Lib"_s), en(u"Folder Lib"_s), en(u"Zero Lib"_s),
                 en(u"Loop Lib"_s)});
    QTemporaryDir data;
    QElapsedTimer clock;
    clock.start();
    const InstallScan scanned = scanInstall({xp.iniPath(), data.path(), {}, {}, residueKeeper()});
    ASSERT_TRUE(scanned.install);
    const std::optional<LibraryCheck> check = checkLibraries(*scanned.install, {});
    ASSERT_TRUE(check);
    // The clock covers the scan and the check together. A wait with no end would hang the test
    // before this line, so the limit catches waits that do end but take too long.
    EXPECT_LT(clock.elapsed(), 5'000);
    const QString warnings = check->warnings.join(u'\n');
    // Here contains compares whole warnings, so the pack name, the file name and the reason must
    // all match exactly.
    for (const QString& pack : {u"Fifo Lib"_s, u"Folder Lib"_s, u"Zero Lib"_s, u"Loop Lib"_s})
        EXPECT_TRUE(check->warnings.contains(pack + u" : library.txt : "_s
                                             + Localisation::Scan_PasUnFichier()))
            << pack.toStdString() << '\n'
            << warnings.toStdString();
    // filter looks for the file name anywhere in a warning, and a count of 1 means each bad DSF is
    // named, but not twice.
    for (const QString& dsf : {u"+47+012.dsf"_s, u"+47+013.dsf"_s, u"+47+014.dsf"_s})
        EXPECT_EQ(check->warnings.filter(dsf).size(), 1) << dsf.toStdString() << '\n'
                                                         << warnings.toStdString();
    // The readable DSF is still checked.
    ASSERT_EQ(check->packs.size(), 1);
    EXPECT_EQ(check->pathOf(check->packs.constFirst().findings.constFirst()), u"gone/a.ter"_s);
}
#endif

} // namespace
