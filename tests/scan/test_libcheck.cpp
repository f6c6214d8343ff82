/*
 * Tests how checkLibraries resolves the paths an airport's DSF names against packs, libraries and
 * default scenery laid out in a temporary folder. CheckInstall writes that tree in its
 * constructor, and install() combines a scenery_packs.ini text with the tree into the Install that
 * the check takes. Each CheckLibraries test builds its own tree, so a file added by one does not
 * reach another. The names in the constructor and the expected findings belong together: a new
 * name in the DSF that is not found changes the lists in the tests. The last test covers
 * libraryFamily, which needs no files.
 */
#include "scan/dsf.h"
#include "scan/install.h"
#include "scan/libcheck.h"
#include "support/fixtures.h"
#include "support/packbuilder.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv::scan;
using kv::test::dsfBytes;
using kv::test::libraryTxt;
using kv::test::writeFile;

namespace {

// kv::test declares an en and a dis of its own, so the using lines above name single functions; a
// using directive for that whole namespace would make these calls ambiguous. The result serves
// both as an ini line and as an expected value.
QString en(const QString& name)
{
    return u"SCENERY_PACK Custom Scenery/"_s + name + u'/';
}
QString dis(const QString& name)
{
    return u"SCENERY_PACK_DISABLED Custom Scenery/"_s + name + u'/';
}

// An X-Plane folder: an airport whose one DSF names a path of each outcome, the libraries it
// may find them in, and X-Plane's own default scenery.
class CheckInstall
{
public:
    explicit CheckInstall(bool withDefaultScenery = true)
    {
        // With this library lib/airport/x.pol is found, while the other lib/ names stay missing.
        // Without it no lib/ path can be settled, which the second test relies on.
        if (withDefaultScenery)
            writeFile(root(u"Resources/default scenery/airport scenery/library.txt"_s),
                      libraryTxt({u"EXPORT lib/airport/x.pol polygons/x.pol"_s}));
        kv::test::DsfContent content;
        content.terrains = {u"terrain_Water"_s, u"terrain/own.ter"_s, u"lib/g10/missing.ter"_s};
        // Each name gets its outcome from the files written below. For instance, mrx/obj/b.obj is
        // exported by MisterX alone, which install() lists as disabled, so it is reported as
        // Disabled with MisterX's line.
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
        // Differs from the DSF's objects/Hangar.obj in the case of one letter, which gives the
        // Case status.
        writeFile(pack(u"Airport A/objects/hangar.obj"_s), "I\n800\nOBJ\n");
        writeFile(pack(u"Airport A/own/y.obj"_s), "I\n800\nOBJ\n");
        // Lies beside Airport A, exactly where ../outside.obj leads from that pack, so a check
        // that followed the path would find it.
        writeFile(pack(u"outside.obj"_s), "I\n800\nOBJ\n");
        // sam/jetway.obj has this backup export and no other, so it counts as Placeholder.
        // mrx/stand.obj also has a plain export in MisterX.
        writeFile(pack(u"Airport A/library.txt"_s),
                  libraryTxt({u"EXPORT_BACKUP sam/jetway.obj objects/stand.obj"_s,
                              u"EXPORT_BACKUP mrx/stand.obj objects/stand.obj"_s}));
        // Never loaded by X-Plane: a name that is no tile's.
        writeFile(pack(u"Airport A/Earth nav data/+40+010/x.dsf"_s),
                  dsfBytes({false, {u"never/read.ter"_s}, 0}));
        writeFile(pack(u"OpenSceneryX/library.txt"_s),
                  libraryTxt({u"EXPORT opensceneryx/obj/a.obj objects/a.obj"_s,
                              u"EXPORT both/x.obj objects/x.obj"_s}));
        // Two of these exports must lose although they match: both/x.obj to the enabled
        // OpenSceneryX, and own/y.obj to the file in Airport A.
        writeFile(
            pack(u"MisterX/library.txt"_s),
            libraryTxt({u"EXPORT mrx/obj/b.obj objects/b.obj"_s,
                        u"EXPORT both/x.obj objects/x.obj"_s, u"EXPORT own/y.obj objects/y.obj"_s,
                        u"EXPORT mrx/stand.obj objects/s.obj"_s}));
        // Enabled, but exports nothing the DSF names, so it is the one library expected in
        // unusedLibraries.
        writeFile(pack(u"Unused Lib/library.txt"_s),
                  libraryTxt({u"EXPORT unused/x.obj objects/x.obj"_s}));
        // A disabled airport's DSF is not read: its names are never reported.
        writeFile(pack(u"Old Airport/Earth nav data/+40+010/+47+012.dsf"_s),
                  dsfBytes({false, {u"old/missing.ter"_s}, 0}));
    }

    QString root(const QString& relative = {}) const
    {
        return relative.isEmpty() ? m_dir.path() : m_dir.filePath(relative);
    }
    QString pack(const QString& relative) const
    {
        return m_dir.filePath(u"Custom Scenery/"_s + relative);
    }
    Install install() const
    {
        // The text goes straight to listInstall; no scenery_packs.ini is written to the folder.
        // Disabled packs are on disk just like enabled ones, and the difference lies in these
        // lines alone.
        Install install = listInstall(u"I\n1000 Version\nSCENERY\n\n"_s
                                          + QStringList{en(u"Airport A"_s), en(u"OpenSceneryX"_s),
                                                        dis(u"MisterX"_s), en(u"Unused Lib"_s),
                                                        dis(u"Old Airport"_s)}
                                                .join(u'\n')
                                          + u'\n',
                                      root());
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns an Install.
        EXPECT_TRUE(readPacks(install, {}, nullptr));
        return install;
    }

private:
    // Deleted with its contents when the fixture goes, so the tests keep the CheckInstall in a
    // variable until the check is done.
    QTemporaryDir m_dir;
};

TEST(CheckLibraries, eachNameResolvesAsXPlaneResolvesIt)
{
    const CheckInstall files;
    const std::optional<LibraryCheck> check = checkLibraries(files.install(), {});
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->defaultScenery);
    ASSERT_EQ(check->packs.size(), 1);
    EXPECT_EQ(check->packs.constFirst().line, en(u"Airport A"_s));
    struct Expected
    {
        QString path;
        RefStatus status;
        RefKind kind;
        QString by;
    };
    // The order matters, as findings are compared by index: terrains, objects, polygons, networks,
    // each in the order the DSF lists them.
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
    const QList<Finding>& findings = check->packs.constFirst().findings;
    // The DSF names fifteen paths and six of them are found, which leaves nine findings. A
    // different count must end the test here, since the loop indexes both lists.
    ASSERT_EQ(findings.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < findings.size(); ++i) {
        SCOPED_TRACE(expected[i].path.toStdString());
        EXPECT_EQ(findings[i].path, expected[i].path);
        EXPECT_EQ(findings[i].status, expected[i].status);
        EXPECT_EQ(findings[i].kind, expected[i].kind);
        EXPECT_EQ(findings[i].by, expected[i].by);
        EXPECT_EQ(findings[i].dsf, u"Earth nav data/+40+010/+47+011.dsf"_s);
    }
    // Found: built-in water, the pack's own terrain, an enabled export (before a disabled one), the
    // pack's own file (before a disabled export), X-Plane's own polygons.
    EXPECT_EQ(check->unusedLibraries, QStringList{en(u"Unused Lib"_s)});
    // The DSF X-Plane never loads is named, not checked.
    ASSERT_EQ(check->warnings.size(), 1);
    EXPECT_TRUE(check->warnings.constFirst().contains(u"x.dsf"_s));
}

TEST(CheckLibraries, withoutXPlanesOwnLibrariesLibPathsAreUnverifiedAndSaidOnce)
{
    const CheckInstall files(false);
    const std::optional<LibraryCheck> check = checkLibraries(files.install(), {});
    ASSERT_TRUE(check);
    EXPECT_FALSE(check->defaultScenery);
    QStringList unverified;
    for (const Finding& f : check->packs.constFirst().findings) {
        if (f.status == RefStatus::Unverified)
            unverified << f.path;
        // Found when the default scenery is there, so it has no entry in the first test; here it
        // must turn up as Unverified, not Missing.
        if (f.path == u"lib/airport/x.pol") {
            EXPECT_EQ(f.status, RefStatus::Unverified);
        }
    }
    EXPECT_EQ(unverified, (QStringList{u"lib/g10/missing.ter"_s, u"lib/airport/x.pol"_s,
                                       u"lib/g10/roads.net"_s}));
    // Three paths are unverified, yet a single warning speaks for them.
    EXPECT_EQ(check->warnings.filter(u"lib/"_s).size(), 1);
}

TEST(CheckLibraries, aDamagedDsfIsNamedAndNoneOfItsNamesIsChecked)
{
    const CheckInstall files;
    // A name without its final NUL: X-Plane cannot use the file.
    QByteArray dsf = dsfBytes({false, {u"damaged/x.ter"_s}, 0});
    // The name is 13 bytes long, so this is the index of its NUL. Overwriting that byte leaves the
    // atom lengths right and lets the name run to the end of its table.
    const qsizetype nul = dsf.indexOf(QByteArray("damaged/x.ter")) + 13;
    dsf[nul] = 'y';
    // The name is a proper tile's, unlike x.dsf, so the file is turned down for its content.
    writeFile(files.pack(u"Airport A/Earth nav data/+40+010/+47+013.dsf"_s), dsf);
    const std::optional<LibraryCheck> check = checkLibraries(files.install(), {});
    ASSERT_TRUE(check);
    for (const Finding& f : check->packs.constFirst().findings)
        EXPECT_FALSE(f.path.startsWith(u"damaged"_s));
    EXPECT_EQ(check->warnings.filter(u"+47+013.dsf"_s).size(), 1);
}

TEST(CheckLibraries, stopsWhenAsked)
{
    const CheckInstall files;
    // Returning true from the callback asks for a stop, and the result is then an empty optional
    // instead of a partial check.
    EXPECT_FALSE(checkLibraries(files.install(), [](qsizetype, qsizetype) { return true; }));
}

TEST(LibraryFamily, isTheFirstElementOrTheFirstTwoUnderLib)
{
    EXPECT_EQ(libraryFamily(u"opensceneryx/objects/a.obj"_s), u"opensceneryx"_s);
    EXPECT_EQ(libraryFamily(u"lib/airport/vehicles/a.obj"_s), u"lib/airport"_s);
    // A backslash separates elements just as a slash does.
    EXPECT_EQ(libraryFamily(u"objects\\a.obj"_s), u"objects"_s);
    // With no separator, the whole path is the family.
    EXPECT_EQ(libraryFamily(u"a.obj"_s), u"a.obj"_s);
}

} // namespace
