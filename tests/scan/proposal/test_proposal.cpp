/*
 * Checks the scenery order proposed for an X-Plane install, using pack folders written to disk.
 * Install creates the folders, userEntries() gives the lines of the user's file, and propose()
 * takes both through listInstall, readPacks and proposeFor, in that order. The tests then compare
 * the resulting lines, tiers, warnings and model text. The fixture's folders and the entry list
 * depend on each other: expected positions and warnings count on both, so a pack added to or
 * removed from either one shifts results in several tests.
 */
#include "core/text/localisation.h"
#include "scan/install/folder.h"
#include "scan/install/installscan.h"
#include "scan/proposal/proposal.h"
#include "scan/proposal/proposalreport.h"
#include "support/fixtures.h"
#include "support/packbuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;
using namespace kv::scan;
using kv::test::aptDat;
using kv::test::dsfBytes;
using kv::test::en;
using kv::test::writeFile;

namespace {

// An X-Plane folder whose "Custom Scenery" holds one pack of each kind.
class Install : public kv::test::XPlaneFolder
{
public:
    Install()
    {
        airport(u"LFPG Paris"_s, {{"LFPG", {49.0097, 2.5477}}});
        // The first value marks the DSF as an overlay, so this airport brings no base mesh and
        // gets no warning about hiding what lies below it.
        dsf(u"LFPG Paris"_s, u"+49+002"_s, {true, {}, 0});
        airport(u"Aerosoft - LFPG Paris"_s, {{"LFPG", {49.0097, 2.5477}}});
        airport(u"KSEA Mesh Airport"_s, {{"KSEA", {47.449, -122.309}}});
        // A base mesh inside an airport pack. The tile is the airport's position rounded down:
        // 47.449 gives +47 and -122.309 gives -123. The pack still ranks as an airport, and the
        // mesh shows up as a warning.
        dsf(u"KSEA Mesh Airport"_s, u"+47-123"_s, {false, {u"lib/g10/a.ter"_s}, 0});
        airport(u"New Airport"_s, {{"EGLL", {51.47, -0.45}}});
        airport(u"X-Plane Landmarks - Paris"_s, {{"XLM", {48.85, 2.29}}});
        dsf(u"simHeaven_X-Europe"_s, u"+48+002"_s, {true, {}, 0});
        dsf(u"simHeaven_X-Europe"_s, u"+49+002"_s, {true, {}, 0});
        writeFile(pack(u"MisterX_Library/library.txt"_s), kv::test::LibraryTxt);
        dsf(u"yOrtho4XP_Overlays"_s, u"+48+002"_s, {true, {}, 0});
        // A base mesh on one tile only, the one that holds LFPG (49.0097, 2.5477). It is expected
        // in the airport_mesh tier, while zzz_UHD_Mesh, which has the same tile among its five, is
        // expected in mesh.
        dsf(u"LFPG_Mesh"_s, u"+49+002"_s, {false, {u"terrain/lfpg.ter"_s}, 0});
        dsf(u"zOrtho4XP_+48+002"_s, u"+48+002"_s, {false, {u"terrain/x.ter"_s}, 0});
        // The folder stays empty, so nothing but its name can place it in the ortho tier.
        folder(u"z_ao_eur"_s);
        // A regional mesh: more tiles than an airport's own mesh would have.
        for (const QString& tile :
             {u"+48+002"_s, u"+49+002"_s, u"+48+003"_s, u"+49+003"_s, u"+47+002"_s})
            dsf(u"zzz_UHD_Mesh"_s, tile, {false, {u"lib/g10/terrain10/a.ter"_s}, 0});
        // One base tile and one overlay tile in the same pack: it is expected to rank as a mesh,
        // and its warning names +50+010 alone.
        dsf(u"Mixed Pack"_s, u"+50+010"_s, {false, {u"lib/g10/a.ter"_s}, 0});
        dsf(u"Mixed Pack"_s, u"+50+011"_s, {true, {}, 0});
        folder(u"-----Separator-----"_s);
    }

    QString root() const { return dir.path(); }
    // ASSERT_TRUE returns from the enclosing function, which must be void; a constructor cannot
    // hold it, so it sits in this helper. A failure leaves the helper only, and the test goes on
    // without the folder.
    void folder(const QString& name) const { ASSERT_TRUE(QDir().mkpath(pack(name))); }
    void airport(const QString& name,
                 const QList<std::pair<QByteArray, std::pair<double, double>>>& airports) const
    {
        writeFile(pack(name + u"/Earth nav data/apt.dat"_s), aptDat(airports));
    }
    void dsf(const QString& name, const QString& tile, const kv::test::DsfContent& content) const
    {
        const QString bucket =
            tile.left(3) + (tile.at(3) == u'-' ? u"-"_s : u"+"_s) + tile.mid(4, 2) + u"0"_s;
        writeFile(pack(name + u"/Earth nav data/"_s + bucket + u"/"_s + tile + u".dsf"_s),
                  dsfBytes(content));
    }
    // The user's file: the header, then these entries.
    QString ini(const QStringList& entries) const
    {
        return u"I\n1000 version\nSCENERY\n\n"_s + entries.join(u'\n') + u'\n';
    }
};

// An absolute path outside Custom Scenery. The fixture creates no such folder, yet the entry must
// come out as pinned, above the airports.
const QString Sam = u"SCENERY_PACK /opt/X-Plane 12/Resources/plugins/SAM/lib/SAM_Library/"_s;

// What the proposal of an install given as its file's text says, read without a cache; nullopt
// when stopped.
struct Texts
{
    QString ini;
    QString root;
    // With nullopt there is no model to follow, and the order comes from the tiers and the user's
    // file.
    std::optional<QString> model;
    // Receives the number of packs done and the total; returning true stops the reading. Most
    // tests leave it empty.
    std::function<bool(qsizetype, qsizetype)> progress;
};
std::optional<Proposal> propose(const Texts& texts)
{
    // The qualified name is needed: inside this unnamed namespace, plain Install means the fixture
    // class above.
    kv::scan::Install install = listInstall(texts.ini, texts.root);
    // A false result means the progress callback asked to stop, so no proposal is built from packs
    // read only in part. The null pointer is the cache: each call reads the packs afresh.
    if (!readPacks(install, texts.progress, nullptr))
        return std::nullopt;
    return proposeFor(install, texts.model);
}

// Sixteen entries with their tiers mixed up. They differ from the fixture's folders in both
// directions: "Gone Pack" has no folder, and the folder "New Airport" has no entry. The separator
// stands right below zzz_UHD_Mesh, and "Gone Pack" right below "Mixed Pack", which decides where
// these two unknown entries end up.
QStringList userEntries()
{
    return {en(u"zzz_UHD_Mesh"_s),
            en(u"-----Separator-----"_s),
            en(u"LFPG Paris"_s),
            u"SCENERY_PACK_DISABLED Custom Scenery/simHeaven_X-Europe/"_s,
            u"SCENERY_PACK *GLOBAL_AIRPORTS*"_s,
            en(u"X-Plane Landmarks - Paris"_s),
            en(u"MisterX_Library"_s),
            en(u"zOrtho4XP_+48+002"_s),
            en(u"Aerosoft - LFPG Paris"_s),
            Sam,
            en(u"KSEA Mesh Airport"_s),
            en(u"yOrtho4XP_Overlays"_s),
            en(u"LFPG_Mesh"_s),
            en(u"z_ao_eur"_s),
            en(u"Mixed Pack"_s),
            en(u"Gone Pack"_s)};
}

// The sixteen entries plus the one new folder must give seventeen packs. Inside a tier the user's
// order holds: "LFPG Paris" stays above "KSEA Mesh Airport". An entry also keeps its exact text,
// so simHeaven_X-Europe changes place but remains disabled.
TEST(Propose, ordersEveryPackByTierKeepingTheUsersOrderAndLines)
{
    const Install install;
    const std::optional<Proposal> proposal =
        propose({install.ini(userEntries()), install.root(), std::nullopt, {}});
    ASSERT_TRUE(proposal);
    const QList<std::pair<QString, QString>> expected = {
        {Sam, u"pinned"_s},
        {en(u"New Airport"_s), u"airport"_s}, // not in the file: top of its tier
        {en(u"LFPG Paris"_s), u"airport"_s},
        {en(u"KSEA Mesh Airport"_s), u"airport"_s},
        {en(u"Aerosoft - LFPG Paris"_s), u"default_airport"_s},
        {en(u"X-Plane Landmarks - Paris"_s), u"landmarks"_s},
        {u"SCENERY_PACK *GLOBAL_AIRPORTS*"_s, u"global_airports"_s},
        {u"SCENERY_PACK_DISABLED Custom Scenery/simHeaven_X-Europe/"_s, u"overlay"_s},
        {en(u"MisterX_Library"_s), u"library"_s},
        {en(u"yOrtho4XP_Overlays"_s), u"ortho_overlay"_s},
        {en(u"LFPG_Mesh"_s), u"airport_mesh"_s},
        {en(u"zOrtho4XP_+48+002"_s), u"ortho"_s},
        {en(u"z_ao_eur"_s), u"ortho"_s},
        {en(u"zzz_UHD_Mesh"_s), u"mesh"_s},
        {en(u"-----Separator-----"_s), u"unknown"_s}, // stays under the entry above it
        {en(u"Mixed Pack"_s), u"mesh"_s},
        {en(u"Gone Pack"_s), u"unknown"_s},
    };
    // The sizes must match before the loop, since at(i) is only valid within both lists.
    ASSERT_EQ(proposal->packs.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(proposal->packs.at(i).line, expected.at(i).first) << i;
        EXPECT_EQ(tierKey(proposal->packs.at(i).tier), expected.at(i).second)
            << proposal->packs.at(i).line.toStdString();
        // Every pack has to explain its tier, even "Gone Pack", which has nothing on disk.
        EXPECT_FALSE(proposal->packs.at(i).evidence.isEmpty()) << i;
        // Index 1 is "New Airport", the one folder the user's file does not list.
        EXPECT_EQ(proposal->packs.at(i).isNew, i == 1) << i;
    }
    // The model is the same header followed by the expected lines, so its text must agree with the
    // pack list entry by entry.
    QStringList modelLines = {u"I"_s, u"1000 version"_s, u"SCENERY"_s, QString()};
    for (const auto& [line, tier] : expected)
        modelLines << line;
    EXPECT_EQ(proposal->model, modelLines.join(u'\n') + u'\n');
    EXPECT_TRUE(proposal->packs.at(2).evidence.contains(u"LFPG"_s));
    // Index 10 is LFPG_Mesh. It has no apt.dat of its own; its link to the airport is the tile
    // +49+002 that they share.
    EXPECT_TRUE(proposal->packs.at(10).evidence.contains(u"LFPG"_s)) << "the airport's tile";
}

// The whole list is compared, so a further warning or another order fails too. Only base meshes
// compete for a tile: on +48+002 the overlays of simHeaven_X-Europe and yOrtho4XP_Overlays are not
// named. "Highest" refers to the proposed order: zzz_UHD_Mesh opens the user's file, but it is
// named last because the proposal puts it below the others.
TEST(Propose, warnsOfWhatOneEntryHidesOfAnother)
{
    const Install install;
    const std::optional<Proposal> proposal =
        propose({install.ini(userEntries()), install.root(), std::nullopt, {}});
    ASSERT_TRUE(proposal);
    const QStringList expected = {
        u"L'aéroport LFPG est défini par « LFPG Paris », « Aerosoft - LFPG Paris » : X-Plane "
        u"prend celui de « LFPG Paris », le plus haut."_s,
        u"« KSEA Mesh Airport » est un aéroport qui contient aussi un maillage de base (tuiles "
        u"+47-123) : tout ce qui est plus bas sur ces tuiles est caché."_s,
        u"« Mixed Pack » mêle superpositions et maillage de base (tuiles +50+010) : classé comme "
        u"maillage."_s,
        u"Les tuiles +48+002 ont un maillage de base dans « zOrtho4XP_+48+002 », « zzz_UHD_Mesh » "
        u": « zOrtho4XP_+48+002 », le plus haut, cache les autres."_s,
        u"Les tuiles +49+002 ont un maillage de base dans « LFPG_Mesh », « zzz_UHD_Mesh » : "
        u"« LFPG_Mesh », le plus haut, cache les autres."_s,
    };
    EXPECT_EQ(proposal->warnings, expected);
}

TEST(Propose, theGlobalAirportsEntryMissingOrMalformedIsNamed)
{
    const Install install;
    QStringList entries = userEntries();
    // Takes out the only valid entry, so this first proposal has no global airports in any form.
    entries.removeAll(u"SCENERY_PACK *GLOBAL_AIRPORTS*"_s);
    const auto missing = propose({install.ini(entries), install.root(), std::nullopt, {}});
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->warnings.contains(Localisation::Scan_WarnNoGlobalAirports()));

    entries << u"SCENERY_PACK GLOBAL_AIRPORTS"_s;
    const auto malformed = propose({install.ini(entries), install.root(), std::nullopt, {}});
    ASSERT_TRUE(malformed);
    // An entry without the asterisks counts as malformed rather than missing, so the user gets one
    // of the two warnings and not both.
    EXPECT_FALSE(malformed->warnings.contains(Localisation::Scan_WarnNoGlobalAirports()));
    // The localised text holds a placeholder, which is filled here with the entry as the user
    // wrote it.
    EXPECT_TRUE(malformed->warnings.contains(Localisation::Scan_WarnBadGlobalAirports().replace(
        u"¿%"_s, u"SCENERY_PACK GLOBAL_AIRPORTS"_s)));
    // Kept where it was, never dropped.
    EXPECT_TRUE(malformed->model.contains(u"\nSCENERY_PACK GLOBAL_AIRPORTS\n"_s));

    // X-Plane 10 and 11 kept them in a folder.
    install.folder(u"Global Airports/Earth nav data"_s);
    writeFile(install.pack(u"Global Airports/Earth nav data/apt.dat"_s),
              aptDat({{"KJFK", {40.6, -73.8}}}));
    // Drops the malformed entry appended above, so that the folder is the only form of global
    // airports left.
    entries.removeLast();
    entries << en(u"Global Airports"_s);
    const auto folder = propose({install.ini(entries), install.root(), std::nullopt, {}});
    ASSERT_TRUE(folder);
    EXPECT_FALSE(folder->warnings.contains(Localisation::Scan_WarnNoGlobalAirports()));
    // The folder's entry is last in the file, yet it must land at index 6, after one pinned pack,
    // three airports, one default airport and one landmarks pack.
    EXPECT_EQ(tierKey(folder->packs.at(6).tier), u"global_airports"_s);
}

// The model decides the order and the user's file decides the text of each line.
// simHeaven_X-Europe is enabled in the model but stays disabled, and "Not Installed" never reaches
// the result. MisterX_Library, absent from the model, goes below the overlay and above the meshes,
// and the separator follows zzz_UHD_Mesh as it does in the user's file.
TEST(Propose, aModelKeepsItsOrderAndEachPackItLacksGoesToTheTopOfItsTier)
{
    const Install install;
    const QString model = install.ini({
        en(u"KSEA Mesh Airport"_s),
        en(u"LFPG Paris"_s),
        u"SCENERY_PACK *GLOBAL_AIRPORTS*"_s,
        u"SCENERY_PACK Custom Scenery/simHeaven_X-Europe/"_s, // enabled in the model
        en(u"zzz_UHD_Mesh"_s),
        en(u"zOrtho4XP_+48+002"_s), // the model's own choice, below the mesh
        en(u"Not Installed"_s),
    });
    const QStringList entries = {en(u"LFPG Paris"_s),
                                 en(u"zzz_UHD_Mesh"_s),
                                 en(u"-----Separator-----"_s),
                                 en(u"zOrtho4XP_+48+002"_s),
                                 u"SCENERY_PACK *GLOBAL_AIRPORTS*"_s,
                                 u"SCENERY_PACK_DISABLED Custom Scenery/simHeaven_X-Europe/"_s,
                                 en(u"KSEA Mesh Airport"_s),
                                 en(u"MisterX_Library"_s)};
    const auto proposal = propose({install.ini(entries), install.root(), model, {}});
    ASSERT_TRUE(proposal);
    QStringList lines;
    for (const ProposedPack& pack : proposal->packs) {
        // This shorter entry list leaves many of the fixture's folders unlisted. They come out as
        // new packs and are skipped here, so that the comparison covers the user's own entries
        // alone.
        if (!pack.isNew)
            lines << pack.line;
    }
    EXPECT_EQ(lines, (QStringList{en(u"KSEA Mesh Airport"_s), en(u"LFPG Paris"_s),
                                  u"SCENERY_PACK *GLOBAL_AIRPORTS*"_s,
                                  u"SCENERY_PACK_DISABLED Custom Scenery/simHeaven_X-Europe/"_s,
                                  en(u"MisterX_Library"_s), en(u"zzz_UHD_Mesh"_s),
                                  en(u"-----Separator-----"_s), en(u"zOrtho4XP_+48+002"_s)}));
    // A new airport goes above the model's airports.
    EXPECT_EQ(proposal->packs.constFirst().line, en(u"New Airport"_s));
}

// The reason given for each pack's place must match as well, not only the resulting text.
TEST(Propose, aModelListingNoneOfThePacksProposesWhatNoModelDoes)
{
    const Install install;
    const QString ini = install.ini(userEntries());
    const auto without = propose({ini, install.root(), std::nullopt, {}});
    const auto with = propose({ini, install.root(), install.ini({en(u"Not Installed"_s)}), {}});
    ASSERT_TRUE(without);
    ASSERT_TRUE(with);
    EXPECT_EQ(with->model, without->model);
    ASSERT_EQ(with->packs.size(), without->packs.size());
    for (qsizetype i = 0; i < with->packs.size(); ++i)
        EXPECT_EQ(with->packs.at(i).placed, without->packs.at(i).placed) << i;
}

TEST(Propose, stopsWhenAskedBetweenPacks)
{
    const Install install;
    // Filled from the callback without a lock, so the test counts on the calls coming one at a
    // time.
    QList<qsizetype> asked;
    const auto stopped = propose({install.ini(userEntries()), install.root(), std::nullopt,
                                  [&](qsizetype done, qsizetype total) {
                                      EXPECT_LE(done, total);
                                      asked << done;
                                      // Stops at two or more rather than at exactly two, because
                                      // the count may jump, say from 1 to 4, when several packs
                                      // finish between two calls.
                                      return done >= 2;
                                  }});
    EXPECT_FALSE(stopped);
    // Asked as packs are done (other threads may finish several meanwhile), and never again once
    // told to stop.
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end()));
    EXPECT_GE(asked.constLast(), 2);
    // Each value of 2 or more is an answer to stop, so exactly one such value proves that no call
    // followed it.
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(), [](qsizetype done) { return done >= 2; }),
              1);
}

#ifdef Q_OS_UNIX
TEST(Propose, aFolderWhoseNameCannotBeALineOfTheFileIsLeftOutAndNamed)
{
    const Install install;
    install.folder(u"Two\nLines"_s);
    install.folder(u"Return\rHere"_s);
    install.folder(u".hidden"_s);
    // A name of bytes that are not UTF-8 ("Caf\xE9", as Latin-1 would write it).
    const QByteArray latin1 = QFile::encodeName(install.pack(QString())) + "Caf\xE9 Pack";
    // Made with the system call because the name is raw bytes: a QString encoded as UTF-8 cannot
    // give a lone E9 byte.
    ASSERT_EQ(::mkdir(latin1.constData(), 0755), 0);
    const auto proposal = propose({install.ini(userEntries()), install.root(), std::nullopt, {}});
    ASSERT_TRUE(proposal);
    EXPECT_FALSE(proposal->model.contains(u"Two"_s));
    EXPECT_FALSE(proposal->model.contains(u"Return"_s));
    EXPECT_FALSE(proposal->model.contains(u"Caf"_s));
    EXPECT_FALSE(proposal->model.contains(u".hidden"_s));
    // No entry was split in two.
    for (const QString& line : proposal->model.split(u'\n'))
        EXPECT_FALSE(line.startsWith(u"Lines"_s) || line.startsWith(u"Here"_s))
            << line.toStdString();
    const QStringList warnings = proposal->warnings;
    EXPECT_TRUE(warnings.contains(
        u"Le dossier « Caf\\xE9 Pack » de Custom Scenery n'a pas un nom en UTF-8 : laissé hors du modèle, qui ne peut pas l'écrire."_s))
        << warnings.join(u'\n').toStdString();
    // The warning shows the line break as a backslash and a letter, which keeps the message itself
    // on one line.
    for (const QString& shown : {u"Two\\nLines"_s, u"Return\\rHere"_s})
        EXPECT_TRUE(warnings.contains(
            u"Le dossier « "_s + shown
            + u" » de Custom Scenery a un saut de ligne dans son nom : laissé hors du modèle, qui ne peut pas l'écrire sur une ligne."_s))
            << shown.toStdString() << "\n"
            << warnings.join(u'\n').toStdString();
}
#endif

// The install as the features read it from the file gives the proposal its texts give.
TEST(Propose, fromTheScanOfTheFileIsTheProposalOfItsTexts)
{
    const Install install;
    const QString iniPath = install.pack(u"scenery_packs.ini"_s);
    writeFile(iniPath, install.ini(userEntries()).toUtf8());
    // A separate folder for the scan's own data, so that nothing it stores there can appear as a
    // pack of the install.
    QTemporaryDir data;
    const InstallScan scanned = scanInstall({iniPath, data.path(), {}, {}, {}});
    // Must hold before the install is dereferenced below; on failure the scan's own reason is
    // printed.
    ASSERT_TRUE(scanned.install) << scanned.why.toStdString();
    const auto direct = propose({install.ini(userEntries()), install.root(), std::nullopt, {}});
    ASSERT_TRUE(direct);
    EXPECT_EQ(proposeFor(*scanned.install, std::nullopt).model, direct->model);
}

} // namespace
