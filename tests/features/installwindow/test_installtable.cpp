// The plan window's rows, notes and closing message, as functions of the plan.
#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "features/installwindow/installfeature.h"
#include "features/installwindow/installtable.h"
#include "features/installwindow/installwindow.h"
#include "support/fixtures.h"

#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Builds a pack as a plan would hold it. A tier, a line and a reason for the place are filled in
// only when it is to be installed; why carries the reason for a conflict or a refusal.
PlannedPack planned(PackAction action, bool installed, const QString& why = {})
{
    PlannedPack pack;
    pack.incoming.source = u"/dl/a.zip"_s;
    pack.incoming.packRoot = u"A"_s;
    pack.incoming.bytes = 2048;
    pack.action = action;
    pack.name = u"A"_s;
    pack.installed = installed;
    pack.why = why;
    if (installed) {
        pack.tier = scan::Tier::Library;
        pack.lineAfter = 7;
        pack.placedBy = u"en tête"_s;
    }
    return pack;
}

TEST(InstallRows, eachActionGivesItsCheckRenameAndPlace)
{
    PlannedPack update = planned(PackAction::Update, true);
    // With a replaced folder set, the tip must say where that folder goes, using the second
    // argument of installRows.
    update.replaced = u"/xp/Custom Scenery/A"_s;
    // A conflict cannot be ticked but can be renamed, which is the way out of it. A refused pack
    // allows neither.
    const struct
    {
        const char* name;
        PlannedPack pack;
        bool checked, checkable, renamable;
        // An empty tipHas is contained in every tip, so those rows leave the tip unchecked.
        QString tier, place, tipHas;
    } cases[] = {
        {"new",
         planned(PackAction::New, true),
         true,
         true,
         true,
         u"bibliothèque"_s,
         u"ligne 7 : en tête"_s,
         {}},
        {"new, skipped",
         planned(PackAction::New, false),
         false,
         true,
         true,
         {},
         Localisation::Txt_InstallerPasse(),
         {}},
        {"update", update, true, true, true, u"bibliothèque"_s, u"ligne 7 : en tête"_s,
         u"L'ancien dossier sera rangé dans “/data/replaced”."_s},
        {"conflict",
         planned(PackAction::Conflict, false, u"déjà là"_s),
         false,
         false,
         true,
         {},
         u"déjà là"_s,
         Localisation::Txt_InstallerRenommer()},
        {"refused",
         planned(PackAction::Refused, false, u"membre refusé"_s),
         false,
         false,
         false,
         {},
         u"membre refusé"_s,
         u"membre refusé"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstallPlan plan;
        plan.packs = {c.pack};
        const QList<InstallRow> rows = installRows(plan, u"/data/replaced"_s);
        ASSERT_EQ(rows.size(), 1);
        const InstallRow& row = rows.constFirst();
        // Stops here if a column is absent, since the lines below index the cells by column
        // number.
        ASSERT_EQ(row.cells.size(), InstallColumnCount);
        EXPECT_EQ(row.checked, c.checked);
        EXPECT_EQ(row.checkable, c.checkable);
        EXPECT_EQ(row.renamable, c.renamable);
        EXPECT_EQ(row.cells.at(InstallTierColumn), c.tier);
        EXPECT_EQ(row.cells.at(InstallPlaceColumn), c.place);
        EXPECT_EQ(row.cells.at(InstallActionColumn), packActionName(c.pack.action));
        // The source cell joins the archive's path and the pack's root inside it.
        EXPECT_EQ(row.cells.at(InstallSourceColumn), u"/dl/a.zip › A"_s);
        EXPECT_EQ(row.cells.at(InstallSizeColumn), sizeText(2048));
        EXPECT_TRUE(row.tip.contains(c.tipHas)) << row.tip.toStdString();
    }
}

TEST(InstallNotes, nameWhatGivesNoPackTheArchivesNotOpenedAndTheLeftovers)
{
    IncomingSet incoming;
    // The first archive carries a reason for giving no pack, the second two archives found inside
    // it.
    incoming.sources = {{u"/dl/docs.zip"_s, true, 10, u"aucun pack"_s, {}, {}},
                        {u"/dl/set.zip"_s, true, 10, {}, {u"extra.zip"_s, u"more.7z"_s}, {}}};
    InstallPlan plan;
    plan.warnings = {u"un avertissement"_s};
    // The order is fixed: notes on the sources as given, then the leftovers, then the plan's own
    // warnings.
    EXPECT_EQ(installNotes(incoming, plan, {u".kestrolvandium-install-x"_s}),
              (QStringList{u"« /dl/docs.zip » : aucun pack"_s,
                           u"« /dl/set.zip » contient des archives, qui ne sont pas ouvertes : "
                           u"extra.zip, more.7z"_s,
                           u"Restes d'une installation interrompue, retirés de Custom Scenery : "
                           u".kestrolvandium-install-x"_s,
                           u"un avertissement"_s}));
}

TEST(InstallOutcome, saysWhatWasWrittenWhatFailedAndWhereOldFoldersWent)
{
    InstallPlan plan;
    plan.customScenery = u"/xp/Custom Scenery"_s;
    plan.packs = {planned(PackAction::New, true), planned(PackAction::Update, true)};
    // A second name tells the two packs apart in the lines expected below.
    plan.packs[1].name = u"B"_s;
    InstallRun done;
    // Outcomes match the plan's packs by position, so the replaced folder belongs to B. The total
    // written is 1024 + 1024 = 2048 bytes.
    done.outcomes = {{true, {}, {}, 1024}, {true, {}, u"/data/B 2027"_s, 1024}};
    InstallRun failed;
    // The second failure has no reason, and no line is expected for it: only A is named.
    failed.outcomes = {{false, u"disque plein"_s, {}, 0}, {false, {}, {}, 0}};
    InstallRun cancelled;
    // Without any outcome, the message is the single line about the cancelling.
    cancelled.cancelled = true;
    const struct
    {
        const char* name;
        InstallRun run;
        QStringList lines;
    } cases[] = {
        {"done",
         done,
         {u"2 pack(s) installé(s) dans “/xp/Custom Scenery” ("_s + sizeText(2048) + u" écrits)."_s,
          u"Ancien « B » rangé dans « /data/B 2027 »."_s}},
        {"failed",
         failed,
         {Localisation::Txt_InstallerRienInstalle(), u"Non installé : « A » : disque plein"_s}},
        {"cancelled", cancelled, {Localisation::Txt_InstallerAnnule()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines = installOutcome(plan, c.run).split(u'\n');
        ASSERT_EQ(lines.size(), c.lines.size()) << lines.join(u'\n').toStdString();
        // Only the start of each line is compared, so a line may go on after it.
        for (qsizetype i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines.at(i).startsWith(c.lines.at(i))) << lines.at(i).toStdString();
    }
}

TEST(DroppedPaths, areTheLocalFilesOfTheDropOnly)
{
    QMimeData mime;
    EXPECT_TRUE(droppedPaths(&mime).isEmpty());
    // Plain text is not taken for a path, even when it looks like one.
    mime.setText(u"/not/a/url.zip"_s);
    EXPECT_TRUE(droppedPaths(&mime).isEmpty());
    mime.setUrls({QUrl::fromLocalFile(u"/dl/a b.zip"_s), QUrl(u"https://example.org/c.zip"_s),
                  QUrl::fromLocalFile(u"/dl/folder/"_s)});
    // The web address is left out and the folder loses its trailing slash.
    EXPECT_EQ(droppedPaths(&mime), (QStringList{u"/dl/a b.zip"_s, u"/dl/folder"_s}));
    EXPECT_TRUE(droppedPaths(nullptr).isEmpty());
}

TEST(InstallWindowPlace, isCentredOnTheMainWindowAndKeptInsideTheScreen)
{
    const QRect screen(0, 0, 1920, 1080);
    // With room, the size is 1180 by 520 and the first case gives x = 400 + 400 - 590 = 210 and y
    // = 200 + 300 - 260 = 240. At the right edge x would be 1110 and is held at 1920 - 1180 = 740,
    // while y = -10 becomes 0. On the small screen the size is 90 % of the width and 80 % of the
    // height: 720 by 480. On the last, the width is 1152 and x = 1824 is moved to the screen's
    // left edge, 1920.
    const struct
    {
        const char* name;
        QRect over, available, expected;
    } cases[] = {
        {"room all around", {400, 200, 800, 600}, screen, {210, 240, 1180, 520}},
        {"window at the right edge", {1500, 100, 400, 300}, screen, {740, 0, 1180, 520}},
        {"small screen", {0, 0, 800, 600}, {0, 0, 800, 600}, {40, 60, 720, 480}},
        {"screen beside another",
         {2000, 100, 800, 600},
         {1920, 0, 1280, 1024},
         {1920, 140, 1152, 520}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect place = InstallWindow::placement(c.over, c.available);
        EXPECT_EQ(place, c.expected);
        EXPECT_TRUE(c.available.contains(place));
    }
}

} // namespace
