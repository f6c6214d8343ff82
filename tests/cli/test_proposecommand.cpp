/*
 * Runs the `propose` command on a small install and checks the order it proposes, the reasons it
 * gives in JSON, and how it fails. The command reads the user's ini and the packs on disk, follows
 * a model where --model gives one and the tiers otherwise, and prints a text that can itself serve
 * as a model. The exit code is 0 for a proposal without warnings, 1 when there is a warning, 2 for
 * a file that cannot be used and 64 for bad arguments. Tests that need another ini rewrite it
 * before they call `run`.
 */
#include "core/files/prefsformat.h"
#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "scan/proposal/proposal.h"
#include "support/clirun.h"
#include "support/fixtures.h"
#include "support/packbuilder.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::CliResult;
using kv::test::en;
using kv::test::runCli;
using kv::test::spack;
using kv::test::writeFile;

namespace {

// An install of three packs, the airport last in the user's file; run in `dir`, HOME there too.
class ProposeTest : public ::testing::Test, protected kv::test::XPlaneFolder
{
protected:
    void SetUp() override
    {
        writeFile(pack(u"KSEA Demo/Earth nav data/apt.dat"_s),
                  kv::test::aptDat({{"KSEA", {47.44, -122.3}}}));
        // The DSF sits in the folder of its ten-degree block, named after the south-west corner:
        // 35 goes down to 30 and -95 down to -100.
        writeFile(pack(u"zzz_mesh/Earth nav data/+30-100/+35-095.dsf"_s),
                  kv::test::dsfBytes({false, {u"lib/g10/a.ter"_s}, 0}));
        writeFile(pack(u"Lib/library.txt"_s), kv::test::LibraryTxt);
        // This is the exact reverse of the tier order expected below, so a command that only
        // copied the ini would fail.
        writeIni({en(u"zzz_mesh"_s), en(u"Lib"_s), u"SCENERY_PACK *GLOBAL_AIRPORTS*"_s,
                  u"SCENERY_PACK_DISABLED Custom Scenery/KSEA Demo/"_s});
    }
    CliResult run(const QStringList& args) const { return runCli(args, dir.path(), dir.path()); }
};

TEST_F(ProposeTest, printsTheModelWithTheUsersOwnLinesInTierOrder)
{
    const CliResult result = run({u"propose"_s, u"--ini"_s, Ini});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The airport moves to the top but stays disabled: lines are moved as the user wrote them.
    const QString expected =
        spack({u"SCENERY_PACK_DISABLED Custom Scenery/KSEA Demo/"_s,
               u"SCENERY_PACK *GLOBAL_AIRPORTS*"_s, en(u"Lib"_s), en(u"zzz_mesh"_s)})
        + u'\n';
    EXPECT_EQ(QString::fromUtf8(result.out), expected);
    EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();

    // The proposal is a model: reorder takes it as it is.
    writeFile(dir.filePath(u"proposed.ini"_s), result.out);
    const CliResult reordered =
        run({u"reorder"_s, u"--model"_s, u"proposed.ini"_s, u"--ini"_s, Ini});
    EXPECT_EQ(reordered.exitCode, 0) << reordered.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(reordered.out), expected);
}

TEST_F(ProposeTest, jsonGivesEachPacksTierEvidenceAndTheWarnings)
{
    writeIni({en(u"zzz_mesh"_s), en(u"Lib"_s)}); // no global airports; KSEA Demo is new
    const CliResult result = run({u"propose"_s, u"--json"_s, u"--ini"_s, Ini});
    EXPECT_EQ(result.exitCode, 1) << "a warning";
    const QJsonObject json = QJsonDocument::fromJson(result.out).object();
    const QJsonArray packs = json.value(u"packs"_s).toArray();
    // KSEA Demo is in no line of the ini, but its folder is on disk: it is added as a third entry,
    // enabled and marked new.
    ASSERT_EQ(packs.size(), 3);
    EXPECT_EQ(packs.at(0)[u"line"_s].toString(), en(u"KSEA Demo"_s));
    EXPECT_EQ(packs.at(0)[u"tier"_s].toString(), u"airport"_s);
    EXPECT_TRUE(packs.at(0)[u"new"_s].toBool());
    EXPECT_TRUE(packs.at(0)[u"evidence"_s].toString().contains(u"KSEA"_s));
    EXPECT_EQ(packs.at(1)[u"tier"_s].toString(), u"library"_s);
    EXPECT_EQ(packs.at(2)[u"tier"_s].toString(), u"mesh"_s);
    EXPECT_FALSE(packs.at(2)[u"new"_s].toBool());
    EXPECT_EQ(json.value(u"warnings"_s).toArray().size(), 1);
    EXPECT_TRUE(json.value(u"model"_s).toString().startsWith(u"I\n1000 version\nSCENERY\n"_s));
}

TEST_F(ProposeTest, jsonSaysWhatPlacedEachPackTheModelItsTierOrItsNeighbour)
{
    // "Gone" has no folder: nothing readable, kept under the entry above it.
    writeIni({en(u"zzz_mesh"_s), en(u"Gone"_s), en(u"Lib"_s)});
    // The model leaves out KSEA Demo, so that pack is placed by its tier even when a model is
    // given.
    writeFile(dir.filePath(u"model.ini"_s), spack({en(u"Lib"_s), en(u"zzz_mesh"_s)}).toUtf8());
    // In both cases zzz_mesh ends up below Lib and Gone follows it there, although Lib comes after
    // Gone in the ini.
    const struct
    {
        QStringList extra;
        QList<std::pair<QString, QString>> placed; // line, placement, in the proposed order
    } cases[] = {
        {{},
         {{en(u"KSEA Demo"_s), u"tier"_s},
          {en(u"Lib"_s), u"tier"_s},
          {en(u"zzz_mesh"_s), u"tier"_s},
          {en(u"Gone"_s), u"kept"_s}}},
        {{u"--model"_s, u"model.ini"_s},
         {{en(u"KSEA Demo"_s), u"tier"_s},
          {en(u"Lib"_s), u"model"_s},
          {en(u"zzz_mesh"_s), u"model"_s},
          {en(u"Gone"_s), u"kept"_s}}},
    };
    for (const auto& c : cases) {
        const CliResult result =
            run(QStringList{u"propose"_s, u"--json"_s, u"--ini"_s, Ini} + c.extra);
        SCOPED_TRACE(c.extra.join(u' ').toStdString() + "\n" + result.err.toStdString());
        const QJsonArray packs =
            QJsonDocument::fromJson(result.out).object().value(u"packs"_s).toArray();
        QList<std::pair<QString, QString>> placed;
        for (const QJsonValue& pack : packs)
            placed.append({pack[u"line"_s].toString(), pack[u"placed"_s].toString()});
        EXPECT_EQ(placed, c.placed);
    }
}

TEST_F(ProposeTest, aModelOrderIsKeptAndErrorsAndBadArgumentsAreRefused)
{
    // The model puts the mesh first, against the tiers, and its order wins. KSEA Demo is not in
    // it, so its tier places it, above the mesh and still disabled.
    writeFile(
        dir.filePath(u"model.ini"_s),
        spack({en(u"zzz_mesh"_s), en(u"Lib"_s), u"SCENERY_PACK *GLOBAL_AIRPORTS*"_s}).toUtf8());
    const CliResult modelled = run({u"propose"_s, u"--ini"_s, Ini, u"--model"_s, u"model.ini"_s});
    EXPECT_EQ(modelled.exitCode, 0) << modelled.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(modelled.out),
              spack({u"SCENERY_PACK_DISABLED Custom Scenery/KSEA Demo/"_s, en(u"zzz_mesh"_s),
                     en(u"Lib"_s), u"SCENERY_PACK *GLOBAL_AIRPORTS*"_s})
                  + u'\n');

    writeFile(dir.filePath(u"broken.ini"_s), "not a model");
    EXPECT_EQ(run({u"propose"_s, u"--ini"_s, Ini, u"--model"_s, u"broken.ini"_s}).exitCode, 2);
    EXPECT_EQ(run({u"propose"_s, u"--ini"_s, u"none.ini"_s}).exitCode, 2);
    // Arguments are judged apart from files: a missing --ini, or an option that `propose` does not
    // take, gives 64 and not 2.
    const CliResult usage = run({u"propose"_s});
    EXPECT_EQ(usage.exitCode, 64);
    EXPECT_TRUE(usage.err.contains(u"--ini"_s));
    EXPECT_EQ(run({u"propose"_s, u"--ini"_s, Ini, u"--archive"_s, u"x"_s}).exitCode, 64);
}

} // namespace

namespace {

TEST_F(ProposeTest, everyFileThatCannotBeUsedIsRefusedWithItsReasonInFrench)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"a folder.ini"_s));
    writeFile(dir.filePath(u"empty.ini"_s), QByteArray());
    writeFile(dir.filePath(u"other.ini"_s), "[settings]\n");
    struct Case
    {
        QStringList args;
        QString path; // the file named in the reason
        // The texts are functions, kept here as pointers. A call through a pointer must pass every
        // argument, which is why the loop hands it `{}`.
        QString (*reason)(QStringView);
    };
    // The same reasons serve for both options. With --model the ini is a good one, so the refusal
    // can only come from the model.
    const Case cases[] = {
        {{u"--ini"_s, u"none.ini"_s}, u"none.ini"_s, Localisation::Txt_RaisonAbsent},
        {{u"--ini"_s, u"a folder.ini"_s}, u"a folder.ini"_s, Localisation::Txt_RaisonDossier},
        {{u"--ini"_s, u"empty.ini"_s}, u"empty.ini"_s, Localisation::Txt_RaisonVide},
        {{u"--ini"_s, u"other.ini"_s}, u"other.ini"_s, Localisation::Txt_RaisonPasSpack},
        {{u"--ini"_s, Ini, u"--model"_s, u"gone.ini"_s},
         u"gone.ini"_s,
         Localisation::Txt_RaisonAbsent},
        {{u"--ini"_s, Ini, u"--model"_s, u"empty.ini"_s},
         u"empty.ini"_s,
         Localisation::Txt_RaisonVide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CliResult result = run(QStringList{u"propose"_s} + c.args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.out.isEmpty());
        // The message is built in two steps: the absolute path goes into the reason, then the
        // reason into the sentence. So `none.ini`, given as a relative name, is reported by its
        // full path.
        const QString why = FillPlaceholders(c.reason({}), {QDir(dir.path()).filePath(c.path)});
        EXPECT_EQ(result.err,
                  FillPlaceholders(Localisation::Txt_ProposerIniIlisible(), {why}) + u'\n');
        EXPECT_FALSE(result.err.contains(u"###"_s));
    }
}

TEST_F(ProposeTest, theDataFolderIsMadeForTheCacheAndTheOlderOneTakenOver)
{
    const QString older = dir.filePath(u".config/Kestrolvandium"_s);
    writeFile(older + u"/Kestrolvandium Prefs.txt"_s, "Source Model :@: 1\n");
    const CliResult result = run({u"propose"_s, u"--ini"_s, Ini});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The preferences must be in the new folder and the older folder gone, which shows a move and
    // not a copy; the cache is made beside them.
    const QString data = dir.filePath(u".local/share/"_s + prefs::DataFolderName);
    EXPECT_TRUE(QFileInfo::exists(data + u"/Kestrolvandium Prefs.txt"_s)) << "taken over whole";
    EXPECT_FALSE(QFileInfo::exists(older));
    EXPECT_TRUE(QFileInfo::exists(kv::scan::dsfCachePath(data)));
}

TEST_F(ProposeTest, aDataFolderThatCannotBeMadeLeavesTheCacheOutWithANote)
{
    // A file where the data root's parent should be: no folder can be made under it.
    writeFile(dir.filePath(u".local"_s), "not a folder");
    // The cache is not needed for a proposal: the result still goes to standard output with exit
    // code 0, and the note goes to the error stream.
    const CliResult result = run({u"propose"_s, u"--ini"_s, Ini});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_FALSE(result.out.isEmpty());
    EXPECT_TRUE(result.err.startsWith(FillPlaceholders(
        Localisation::Cli_SansCache(), {dir.filePath(u".local/share/"_s + prefs::DataFolderName)})))
        << result.err.toStdString();
}

} // namespace
