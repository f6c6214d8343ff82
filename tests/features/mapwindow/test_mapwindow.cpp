// "Carte des packs" in the window: the packs read on the worker, the map widget's moves, the
// clicked tile's packs, the search, the image export, and the map shown from the reports.
#include "core/files/folderitem.h"
#include "core/files/prefsformat.h"
#include "features/mapwindow/mapwidget.h"
#include "mainwindow/winmain.h"
#include "mapdraw/mapdraw.h"
#include "scan/proposal/tierorder.h"
#include "support/fakedesktop.h"
#include "support/fakedialogs.h"
#include "support/fixtures.h"
#include "support/guiapp.h"
#include "support/packbuilder.h"
#include "utilities/controlset.h"
#include "utilities/fncts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextCursor>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::en;
using kv::test::readFile;
using kv::test::writeFile;

namespace {

// A tile is named by its south-west corner, a signed two-digit latitude then a signed three-digit
// longitude: +49+002 runs from 49 to 50 north and from 2 to 3 east. The airport written by
// MapWindowTest, at 49.0097, 2.5477, falls in it.
const QString Paris = u"+49+002"_s;

// The map on its own, without an install.
class MapWidgetTest : public ::testing::Test
{
protected:
    // The size is fixed at 600 by 400 because the expected pixels of the tests are worked out from
    // it: the centre is 300, 200 and an eighth of the view is 75 pixels across and 50 down. The
    // wait makes sure events go to a window that is really on screen.
    void SetUp() override
    {
        holder.resize(600, 400);
        widget = new MapWidget(&holder);
        widget->setGeometry(0, 0, 600, 400);
        holder.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    }
    // Sends the event straight to the widget, so the view has changed by the time this returns. Qt
    // counts 120 for one notch of an ordinary wheel, and a negative delta turns it back towards
    // the user.
    void wheel(QPointF at, int delta) const
    {
        QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &event);
    }

    QDialog holder;
    // Owned by the holder as its Qt parent and deleted with it, so the fixture must not delete it.
    MapWidget* widget = nullptr;
};

// Each move keeps or shifts what is in sight as it promises.
TEST_F(MapWidgetTest, zoomAndPanKeepWhatTheyPromise)
{
    const QPoint from(100, 100);
    const QPoint to(160, 130);
    // Each case names one spot of the world by the pixel it has before the move, and the pixel it
    // must have after. For Left, the degrees under x = 225 must end at the centre, 300, a shift of
    // 75 = 600 / 8. For Down, y = 250 ends at 200, a shift of 50 = 400 / 8. For a zoom the two
    // pixels are equal.
    const struct
    {
        const char* what;
        std::function<void()> act;
        double scale;       // the new pixels a degree over the old
        QPointF fixedPixel; // a pixel whose degrees stay: before, then where they are after
        QPointF fixedAfter;
    } cases[] = {
        {"+ zooms in around the centre",
         [&] { QTest::keyClick(widget, Qt::Key_Plus); },
         1.25,
         {300, 200},
         {300, 200}},
        {"- zooms out around the centre",
         [&] { QTest::keyClick(widget, Qt::Key_Minus); },
         0.8,
         {300, 200},
         {300, 200}},
        {"a wheel notch zooms around the pointer",
         [&] {
             wheel({450, 120}, 120);
         },
         1.25,
         {450, 120},
         {450, 120}},
        {"two notches back zoom out twice",
         [&] {
             // Two notches in a single event: the expected scale is 0.8 x 0.8 = 0.64, so a widget
             // that took the event for one notch would fail with 0.8.
             wheel({50, 300}, -240);
         },
         0.64,
         {50, 300},
         {50, 300}},
        {"left shows what was an eighth to the left",
         [&] { QTest::keyClick(widget, Qt::Key_Left); },
         1,
         {225, 200},
         {300, 200}},
        {"down shows what was an eighth below",
         [&] { QTest::keyClick(widget, Qt::Key_Down); },
         1,
         {300, 250},
         {300, 200}},
        {"a drag carries the world with the pointer",
         [&] {
             // The drag passes through 130, 115 on its way. With two moves, a widget that added
             // the whole distance from the press at each of them would overshoot the 60, 30 pixels
             // expected.
             QTest::mousePress(widget, Qt::LeftButton, {}, from);
             QTest::mouseMove(widget, (from + to) / 2);
             QTest::mouseMove(widget, to);
             QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
         },
         1, from, to},
    };
    // The spy covers the whole loop, but the drag is the case that matters, since it holds a press
    // and a release as a click does.
    QSignalSpy clicks(widget, &MapWidget::tileClicked);
    // The cases share one widget, so each starts from the view the last one left. Only ratios and
    // positions relative to the view just before are compared, which lets a case be added without
    // working out the ones ahead of it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const map::MapView before = widget->view();
        // The degrees must be taken from the old view, before the move; asking the new view would
        // give back the same pixel whatever the move did.
        const QPointF degrees = before.toDegrees(c.fixedPixel);
        c.act();
        const map::MapView after = widget->view();
        EXPECT_NEAR(after.pixelsPerDegree() / before.pixelsPerDegree(), c.scale, 1e-9);
        const QPointF now = after.toPixel(degrees);
        EXPECT_NEAR(now.x(), c.fixedAfter.x(), 1e-6);
        EXPECT_NEAR(now.y(), c.fixedAfter.y(), 1e-6);
        EXPECT_EQ(after.size, widget->size());
    }
    EXPECT_EQ(clicks.count(), 0); // a drag is no click
}

// A resize must show more or less of the world around the same centre, and must not fit the view
// again. The view is zoomed and moved first because a fit to the whole world would also keep the
// starting centre of 0, 0 and so pass unseen.
TEST_F(MapWidgetTest, aResizeKeepsTheCentreAndTheScale)
{
    // The whole world at first, at the size shown.
    EXPECT_EQ(widget->view().world, QRectF(-180, -90, 360, 180));
    QTest::keyClick(widget, Qt::Key_Plus);
    QTest::keyClick(widget, Qt::Key_Right);
    const map::MapView before = widget->view();
    // The widget is visible, so Qt delivers the resize event within this call and the view can be
    // read on the next line.
    widget->resize(400, 300);
    EXPECT_EQ(widget->view().size, QSize(400, 300));
    EXPECT_NEAR(widget->view().pixelsPerDegree(), before.pixelsPerDegree(), 1e-9);
    EXPECT_NEAR(widget->view().world.center().x(), before.world.center().x(), 1e-9);
    EXPECT_NEAR(widget->view().world.center().y(), before.world.center().y(), 1e-9);
}

// A mesh listed above the airport of its tile, a small ortho (an airport mesh, for the scan) below
// both there; an airport DSF naming an object nothing exports, so that the check has a row for it.
class MapWindowTest : public ::testing::Test, protected test::XPlaneFolder
{
protected:
    // The install has to be written before the main window is opened and its path typed in, since
    // the tests start reading it straight from the menu.
    void SetUp() override
    {
        writeFile(pack(u"Airport/Earth nav data/apt.dat"_s),
                  test::aptDat({{"LFPG", {49.0097, 2.5477}}}));
        writeFile(pack(u"Airport/Earth nav data/+40+000/+49+002.dsf"_s),
                  test::dsfBytes({true, {}, 0, {u"gone/b.obj"_s}}));
        // The mesh covers five tiles, from 48 to 51 north and 2 to 4 east, so the whole install is
        // much wider than the single tile of the other two packs. The search test relies on that
        // difference to see a zoom.
        for (const QString& tile : {Paris, u"+48+002"_s, u"+48+003"_s, u"+50+002"_s, u"+50+003"_s})
            writeFile(pack(u"Mesh/Earth nav data/+40+000/"_s + tile + u".dsf"_s),
                      test::dsfBytes({false, {u"lib/g10/a.ter"_s}, 0}));
        writeFile(pack(u"Ortho/Earth nav data/+40+000/+49+002.dsf"_s),
                  test::dsfBytes({false, {u"terrain/a.ter"_s}, 0}));
        // The order here is the order of the numbered lines in the tile's panel: Mesh 1, Airport
        // 2, Ortho 3. The mesh above the airport is what gives the conflict the tests look for.
        writeIni({en(u"Mesh"_s), en(u"Airport"_s), en(u"Ortho"_s)});
        // Kept byte for byte, so that tests can check at their end that showing the map wrote
        // nothing to the user's file.
        ini = readFile(iniPath());
        window = &test::openMainWindow(dialogs, desktop);
        window->findChild<QLineEdit*>(u"TextFieldSpack"_s)->setText(iniPath());
        qobject_cast<QRadioButton*>(controlMember(window->centralWidget(), u"RdButtSrc"_s, 0))
            ->setChecked(true);
    }
    void TearDown() override { test::closeWindows(); }

    // Looked up afresh at each call and null until the window has been made, so the helpers that
    // go through it may be used only after openMap or waitForMap.
    QDialog* mapWindow() const { return window->findChild<QDialog*>(u"WinCarte"_s); }
    MapWidget* mapWidget() const { return mapWindow()->findChild<MapWidget*>(u"MapCarte"_s); }
    QString panel() const
    {
        return mapWindow()->findChild<QPlainTextEdit*>(u"TextAreaCarteTuile"_s)->toPlainText();
    }
    // The packs are read away from the window's thread, so both the end of the work and the window
    // itself are waited for. The 15 seconds are a ceiling, not a delay. A failed ASSERT leaves
    // this helper only; the test that called it runs on.
    void waitForMap() const
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return test::idle().isIdle() && mapWindow() && mapWindow()->isVisible(); },
            15'000));
    }
    // May be called again with the map already open, to read the packs anew. The window is visible
    // from the start then, and the wait rests on the idle test alone.
    void openMap() const
    {
        test::menuItem(u"FichCarteDesPacks"_s)->trigger();
        waitForMap();
    }
    // Clicks the middle of a tile: "+48+003" gives 48 and 3, hence the point 3.5, 48.5, longitude
    // first as x. The tile has to be in sight of the current view, which the ASSERT checks, since
    // a click beyond the widget's edge would prove nothing.
    void clickTile(const QString& name) const
    {
        const int lat = name.mid(0, 3).toInt();
        const int lon = name.mid(3).toInt();
        const QPointF at = mapWidget()->view().toPixel(QPointF(lon + 0.5, lat + 0.5));
        ASSERT_TRUE(mapWidget()->rect().contains(at.toPoint())) << name.toStdString();
        QTest::mouseClick(mapWidget(), Qt::LeftButton, {}, at.toPoint());
    }
    void search(const QString& text) const
    {
        auto* field = mapWindow()->findChild<QLineEdit*>(u"TextFieldCarteCherch"_s);
        // Key clicks add to the text already there, so a second search in the same test needs an
        // empty field first.
        field->clear();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // The folder name of the pack the map highlights, "" for none.
    QString highlighted() const
    {
        // The scene holds an index into the packs of its own install, so the name has to be looked
        // up in that same scene. The index is read only when one is set.
        const map::MapScene& scene = mapWidget()->scene();
        return scene.highlighted ? scene.install->packs.at(*scene.highlighted).name : QString();
    }
    // Builds what follows the number on a pack's line in the panel. The tier's words come from the
    // program itself, while the state is spelled out by each test.
    static QString use(const QString& pack, scan::Tier tier, const QString& state)
    {
        return pack + u" — "_s + scan::tierName(tier) + u" — "_s + state;
    }

    QByteArray ini;
    // Both fakes are given to the main window in SetUp. TearDown closes the windows while these
    // members still exist.
    test::FakeDialogs dialogs;
    test::FakeDesktop desktop;
    WinMain* window = nullptr;
};

TEST_F(MapWindowTest, aClickedTileListsItsPacksInOrderWhoIsDrawnAndTheAdvice)
{
    openMap();
    EXPECT_EQ(mapWindow()->windowTitle(), u"Carte des packs"_s);
    // Every tile in sight at first.
    for (const QString& tile : {Paris, u"+48+003"_s, u"+50+002"_s})
        clickTile(tile);
    // The loop ended on another tile, so this click also shows that the panel goes back to a tile
    // seen before.
    clickTile(Paris);
    const QStringList lines = panel().split(u'\n');
    // Lines up to index 6 are read below: the title at 0, the packs at 1 to 3, the conflicts'
    // heading at 5 and the first advice at 6. Stopping here avoids reading past the end of a
    // shorter list.
    ASSERT_GE(lines.size(), 7) << panel().toStdString();
    EXPECT_EQ(lines.mid(0, 4),
              (QStringList{u"Tuile +49+002"_s,
                           u"1. "_s + use(u"Mesh"_s, scan::Tier::Mesh, u"activé — dessiné ici"_s),
                           u"2. "_s + use(u"Airport"_s, scan::Tier::Airport, u"activé"_s),
                           u"3. "_s + use(u"Ortho"_s, scan::Tier::AirportMesh, u"activé"_s)}));
    EXPECT_EQ(lines.at(5), u"Conflits :"_s);
    EXPECT_TRUE(lines.at(6).startsWith(u"Placer « Airport » au-dessus de « Mesh »"_s))
        << panel().toStdString();
    EXPECT_EQ(lines.filter(u"« Ortho » n'est jamais vu sur cette tuile"_s).size(), 1);

    // Another tile: its own packs only, and no conflict.
    clickTile(u"+48+003"_s);
    // The whole text is compared, so a conflicts heading or a second pack left over from the tile
    // before would fail.
    EXPECT_EQ(panel(), u"Tuile +48+003\n1. "_s
                           + use(u"Mesh"_s, scan::Tier::Mesh, u"activé — dessiné ici"_s));
    EXPECT_EQ(readFile(iniPath()), ini);
}

TEST_F(MapWindowTest, theSearchFindsAPackOrAnAirportAndToutVoirShowsEverything)
{
    openMap();
    const map::MapView all = mapWidget()->view();

    search(u"orth"_s); // part of a name, case ignored
    EXPECT_EQ(highlighted(), u"Ortho"_s);
    // Fitted to its one tile: closer than the whole install.
    EXPECT_GT(mapWidget()->view().pixelsPerDegree(), all.pixelsPerDegree() * 1.5);
    // The middle of tile +49+002, the only one the pack has.
    EXPECT_NEAR(mapWidget()->view().world.center().x(), 2.5, 1e-9);
    EXPECT_NEAR(mapWidget()->view().world.center().y(), 49.5, 1e-9);

    search(u"lfpg"_s);
    EXPECT_EQ(highlighted(), u"Airport"_s);
    // An airport is centred on its own coordinates and not on the middle of its tile; the panel
    // then shows the tile that holds them, 49.0097 and 2.5477 giving +49+002.
    EXPECT_NEAR(mapWidget()->view().world.center().x(), 2.5477, 1e-9);
    EXPECT_NEAR(mapWidget()->view().world.center().y(), 49.0097, 1e-9);
    EXPECT_TRUE(panel().startsWith(u"Tuile +49+002\n"_s)) << panel().toStdString();

    // Counted beforehand so that the check sees exactly one new message, whatever was said
    // earlier.
    const qsizetype said = dialogs.recorder.messages().size();
    search(u"nowhere"_s);
    ASSERT_EQ(dialogs.recorder.messages().size(), said + 1);
    EXPECT_EQ(dialogs.recorder.messages().constLast(),
              u"Aucun pack ni aéroport ne correspond à « nowhere »."_s);

    mapWindow()->findChild<QAbstractButton*>(u"BtnCarteToutVoir"_s)->click();
    EXPECT_EQ(mapWidget()->view().world, all.world);
    EXPECT_TRUE(mapWindow()->isVisible()); // Return closed nothing
}

TEST_F(MapWindowTest, theImageIsThePngOfTheViewShownAtTheWidgetsSize)
{
    openMap();
    // Zoomed first, so that an export drawing the starting view rather than the one shown would
    // differ.
    QTest::keyClick(mapWidget(), Qt::Key_Plus);
    // Chosen without an extension: the export has to add ".png" itself, and the last check makes
    // sure no file was left under the bare name.
    const QString chosen = dir.filePath(u"carte"_s);
    dialogs.saveAnswers = {GetFitemAbsPath(chosen, false)};
    mapWindow()->findChild<QAbstractButton*>(u"BtnCarteExporter"_s)->click();
    ASSERT_EQ(dialogs.saves.size(), 1);
    EXPECT_EQ(dialogs.saves.constFirst().filter, u"Images PNG (*.png)"_s);
    QImageReader reader(chosen + u".png"_s);
    EXPECT_EQ(reader.format(), "png");
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), mapWidget()->size());
    const QImage expected = map::renderMap(mapWidget()->view(), mapWidget()->scene());
    // A PNG may be read back in another pixel format than the one it was drawn in, so the image is
    // converted before the two are compared.
    EXPECT_EQ(image.convertToFormat(expected.format()), expected);
    EXPECT_FALSE(QFileInfo::exists(chosen));
}

// Opens the map twice on the same install, the second time with the mesh disabled in the text area
// only. The file still has it enabled, so a map read from the file would show the same panel as
// before.
TEST_F(MapWindowTest, theMapFollowsTheTextShownNotTheFile)
{
    openMap();
    clickTile(Paris);
    EXPECT_TRUE(
        panel().contains(u"1. "_s + use(u"Mesh"_s, scan::Tier::Mesh, u"activé — dessiné"_s)));

    // "Spack Après" holds the text, and the mesh is switched off there, nothing saved.
    window->texts.TextDestSpack = QString::fromUtf8(ini);
    window->AffArea();
    auto* area = window->findChild<QPlainTextEdit*>(u"TextAreaAff"_s);
    QTextCursor cursor(area->document());
    // Five characters into the mesh's line, which puts the cursor on the line the button acts on.
    // The ASSERT after the click confirms that this line, and no other, was the one disabled.
    cursor.setPosition(int(window->textAreaText().indexOf(en(u"Mesh"_s)) + 5));
    area->setTextCursor(cursor);
    window->findChild<QAbstractButton*>(u"BtnEnabDis"_s)->click();
    ASSERT_TRUE(window->textAreaText().contains(u"SCENERY_PACK_DISABLED Custom Scenery/Mesh/"_s));

    openMap();
    clickTile(Paris);
    const QStringList lines = panel().split(u'\n');
    ASSERT_GE(lines.size(), 4) << panel().toStdString();
    EXPECT_EQ(lines.at(1), u"1. "_s + use(u"Mesh"_s, scan::Tier::Mesh, u"désactivé"_s));
    EXPECT_EQ(lines.at(3),
              u"3. "_s + use(u"Ortho"_s, scan::Tier::AirportMesh, u"activé — dessiné ici"_s));
    EXPECT_EQ(readFile(iniPath()), ini);
}

// Runs the same steps from two reports that name a pack differently: the proposal shows its whole
// line in column 5, the library check its folder name in column 0. No save answer is queued, so
// the proposal's save dialog is cancelled and its report stays open.
TEST_F(MapWindowTest, voirSurLaCarteShowsTheSelectedRowsPackFromEitherReport)
{
    const struct
    {
        const char* menu;
        const char* report;
        int packColumn;
        QString pack; // as the report's column shows it
    } cases[] = {
        {"FichProposerModele", "WinRapportProposer", 5, en(u"Airport"_s)},
        {"FichVerifBibliotheques", "WinRapportBibliotheques", 0, u"Airport"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        test::menuItem(QString::fromLatin1(c.menu))->trigger();
        QDialog* report = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                report = window->findChild<QDialog*>(QString::fromLatin1(c.report));
                return test::idle().isIdle() && report && report->isVisible();
            },
            15'000));
        auto* table = report->findChild<QTableView*>(u"TableRapport"_s);
        const QAbstractItemModel* rows = table->model();
        // Stops on the wanted row, or on rowCount when the pack is absent, which the ASSERT then
        // turns into a failure.
        int row = 0;
        while (row < rows->rowCount() && rows->index(row, c.packColumn).data() != c.pack)
            ++row;
        ASSERT_LT(row, rows->rowCount());
        // Without a row chosen, nothing to show.
        table->clearSelection();
        // The click with no selection must leave some trace with the recorder, so the count is
        // taken just before it.
        const qsizetype beeps = dialogs.recorder.events.size();
        auto* onMap = report->findChild<QAbstractButton*>(u"BtnVoirSurCarte"_s);
        onMap->click();
        EXPECT_GT(dialogs.recorder.events.size(), beeps);
        // Tab goes on from the button to "Fermer".
        report->activateWindow();
        onMap->setFocus();
        QStringList reached;
        // Six presses are a limit, so that a focus chain that never reaches the button ends in a
        // failed check and not in an endless loop.
        for (int press = 0; press < 6 && report->focusWidget(); ++press) {
            QTest::keyClick(report->focusWidget(), Qt::Key_Tab);
            reached << report->focusWidget()->objectName();
        }
        EXPECT_TRUE(reached.contains(u"BtnFermer"_s)) << reached.join(u' ').toStdString();
        table->selectRow(row);
        report->findChild<QAbstractButton*>(u"BtnVoirSurCarte"_s)->click();
        waitForMap();
        EXPECT_EQ(highlighted(), u"Airport"_s);
        // The map window is shared by both cases. Without moving the highlight to another pack,
        // the second case could pass on what the first one left.
        search(u"mesh"_s); // the next case starts elsewhere
        EXPECT_EQ(highlighted(), u"Mesh"_s);
    }
}

// The window's place is kept with the preferences, and the window opens there again.
TEST_F(MapWindowTest, itsPlaceIsKeptWithThePreferences)
{
    openMap();
    mapWindow()->setGeometry(QRect(60, 70, 900, 600));
    // Read back from the window, as the window system may not grant exactly the rectangle asked
    // for. If it does, the line ends in 60,70,900,600: left, top, width, height.
    const QRect place = mapWindow()->geometry();
    window->PrefsSauver();
    const QString prefs =
        QString::fromUtf8(readFile(Fncts::DossAppData->child(prefs::FileName, false).fsPath()));
    EXPECT_TRUE(prefs.contains(u"Fenetre Carte :@: %1,%2,%3,%4"_s.arg(place.left())
                                   .arg(place.top())
                                   .arg(place.width())
                                   .arg(place.height())))
        << prefs.toStdString();
}

} // namespace
