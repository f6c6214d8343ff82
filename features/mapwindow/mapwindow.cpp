// "Carte des packs": the map widget, its search, the clicked tile's packs and the image export.
#include "mapwindow.h"

#include "core/files/wholefile.h"
#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "features/mapwindow/mapwidget.h"
#include "features/reportwindow/featurehost.h"
#include "utilities/desktop.h"
#include "utilities/dialogs.h"
#include "utilities/idleflag.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace kv {
namespace {

// Close enough for the airports' codes to be written (see map::drawMap).
constexpr double AirportScale = 120;

QPushButton* addButton(QDialogButtonBox* box, const QString& text, const QString& name,
                       QDialogButtonBox::ButtonRole role)
{
    QPushButton* button = box->addButton(text, role);
    button->setObjectName(name);
    // Return belongs to the search field: no button takes it.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// Makes one of the two read-only text areas of the side column. The title becomes only the
// accessible name, so a visible label or placeholder is the caller's to add.
QPlainTextEdit* panel(QWidget* parent, const QString& name, const QString& title)
{
    auto* text = new QPlainTextEdit(parent);
    text->setObjectName(name);
    text->setReadOnly(true);
    // A read-only text has no use for a Tab character, so Tab moves on to the next control instead
    // of stopping here.
    text->setTabChangesFocus(true);
    text->setAccessibleName(title);
    return text;
}

} // namespace

// Builds and connects the widgets only. Until setInstall is called m_install is empty: entryOf
// finds nothing, search returns at once and exportImage beeps.
MapWindow::MapWindow(FeatureHost& host, QWidget* parent) : QDialog(parent), m_host(host)
{
    setObjectName(u"WinCarte"_s);
    setWindowTitle(Localisation::Txt_CarteTitre());
    setModal(false);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_mapWidget = new MapWidget(this);
    row->addWidget(m_mapWidget, 1);

    auto* side = new QVBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(u"TextFieldCarteCherch"_s);
    m_search->setPlaceholderText(Localisation::Txt_CarteCherche());
    m_search->setAccessibleName(Localisation::Txt_CarteCherche());
    m_search->setClearButtonEnabled(true);
    side->addWidget(m_search);
    m_tile = panel(this, u"TextAreaCarteTuile"_s, Localisation::Txt_CarteCliquer());
    m_tile->setPlaceholderText(Localisation::Txt_CarteCliquer());
    side->addWidget(m_tile, 2);
    auto* notesTitle = new QLabel(Localisation::Txt_CarteNotes(), this);
    m_notes = panel(this, u"TextAreaCarteNotes"_s, Localisation::Txt_CarteNotes());
    notesTitle->setBuddy(m_notes);
    side->addWidget(notesTitle);
    side->addWidget(m_notes, 1);
    auto* sideWidget = new QWidget(this);
    sideWidget->setLayout(side);
    // With the side column fixed, all the width gained by enlarging the window goes to the map.
    sideWidget->setFixedWidth(300);
    row->addWidget(sideWidget);
    layout->addLayout(row, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* all = addButton(buttons, Localisation::Btn_CarteToutVoir(), u"BtnCarteToutVoir"_s,
                                 QDialogButtonBox::ActionRole);
    QPushButton* image = addButton(buttons, Localisation::Btn_CarteExporter(),
                                   u"BtnCarteExporter"_s, QDialogButtonBox::ActionRole);
    addButton(buttons, Localisation::Btn_Fermer(), u"BtnFermer"_s, QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(all, &QPushButton::clicked, this, &MapWindow::fitAll);
    connect(image, &QPushButton::clicked, this, &MapWindow::exportImage);
    connect(m_search, &QLineEdit::returnPressed, this, &MapWindow::search);
    connect(m_mapWidget, &MapWidget::tileClicked, this, &MapWindow::showTile);
    resize(1100, 640);
}

MapWindow::~MapWindow() = default;

// Takes both values over, replacing those of an earlier call, and starts afresh: no tile text, no
// highlight, the whole map in view.
void MapWindow::setInstall(scan::Install install, scan::InstallMap map)
{
    m_install = std::move(install);
    m_map = std::move(map);
    // The scene holds pointers to m_map and to the install inside m_install, not copies. Both
    // members must be filled before this line and must stay in place as long as the widget draws
    // them.
    m_mapWidget->setScene({&m_map, &*m_install, std::nullopt});
    m_tile->clear();
    m_notes->setPlainText(m_map.notes.join(u'\n'));
    fitAll();
}

// The result is an index into m_install->packs, the same numbering as the `entry` of tile uses and
// airports. The loop runs once per rule: an exact line or name anywhere in the list wins over a
// match by path alone.
std::optional<qsizetype> MapWindow::entryOf(const QString& pack) const
{
    if (!m_install)
        return std::nullopt;
    // A line may come switched the other way round (a proposal's): its path then decides.
    const auto pathOf = [](const QString& line) { return line.mid(line.indexOf(u' ') + 1); };
    const QList<scan::InstalledPack>& packs = m_install->packs;
    for (const auto& same : {std::function([&](const scan::InstalledPack& p) {
                                 return p.line == pack || p.name == pack;
                             }),
                             std::function([&](const scan::InstalledPack& p) {
                                 // Only the text after the first space is compared: "SCENERY_PACK
                                 // Custom Scenery/X/" and "SCENERY_PACK_DISABLED Custom
                                 // Scenery/X/" both give "Custom Scenery/X/". Text without a space
                                 // has no keyword to cut off, so it is left to the exact rule.
                                 return pack.contains(u' ') && pathOf(p.line) == pathOf(pack);
                             })}) {
        const auto found = std::find_if(packs.begin(), packs.end(), same);
        if (found != packs.end())
            return qsizetype(found - packs.begin());
    }
    return std::nullopt;
}

// Gathers the entry's part of the map in a temporary one, needed only to compute the view. The
// widget goes on drawing m_map.
void MapWindow::showEntry(qsizetype entry)
{
    m_mapWidget->setHighlighted(entry);
    // Its own tiles and airports, fitted as "Tout voir" fits them all.
    scan::InstallMap own;
    for (const scan::MapTile& tile : m_map.tiles) {
        // Any use by the entry counts, even where another pack is the one drawn, so the view also
        // takes in tiles where this pack is hidden.
        if (std::any_of(tile.uses.begin(), tile.uses.end(),
                        [&](const scan::TileUse& use) { return use.entry == entry; }))
            own.tiles << tile;
    }
    for (const scan::MapAirport& airport : m_map.airports) {
        if (airport.entry == entry)
            own.airports << airport;
    }
    // A pack with neither tiles nor airports leaves the view where it was; only the highlight
    // changes.
    if (!own.tiles.isEmpty() || !own.airports.isEmpty())
        m_mapWidget->setView(map::fitting(own, m_mapWidget->size()));
}

// Serves both a click on the map and centreOn. The tile is looked up again by value, so one the
// map doesn't have is allowed: it gets its title and the line saying no pack is there.
void MapWindow::showTile(scan::Tile tile)
{
    const auto found = std::find_if(m_map.tiles.begin(), m_map.tiles.end(),
                                    [&](const scan::MapTile& t) { return t.tile == tile; });
    m_tile->setPlainText(found == m_map.tiles.end()
                             ? FillPlaceholders(Localisation::Txt_CarteTuile(), {tile.name()})
                                   + u'\n' + Localisation::Txt_CarteAucunPack()
                             : tileText(*found));
}

// Needs m_install: showTile gets here only with a tile found in m_map, which setInstall fills
// together with the install.
QString MapWindow::tileText(const scan::MapTile& tile) const
{
    QStringList lines{FillPlaceholders(Localisation::Txt_CarteTuile(), {tile.tile.name()})};
    for (qsizetype i = 0; i < tile.uses.size(); ++i) {
        const scan::TileUse& use = tile.uses.at(i);
        QStringList parts{m_install->packs.at(use.entry).name, scan::tierName(use.tier),
                          use.enabled ? Localisation::Txt_CarteActive()
                                      : Localisation::Txt_CarteDesactive()};
        // `drawn` is a position in tile.uses, not an entry of the install. With drawn at 1, the
        // second use, numbered "2." below, gets the extra mark.
        if (tile.drawn == i)
            parts << Localisation::Txt_CarteDessine();
        lines << QString::number(i + 1) + u". "_s + parts.join(u" — "_s);
    }
    QStringList advice;
    // The conflicts are listed for the whole map, so those of this tile are picked out here.
    for (const scan::MapConflict& conflict : m_map.conflicts) {
        if (conflict.tile == tile.tile)
            advice << conflict.advice;
    }
    // The empty string makes a blank line between the packs and the heading; without advice
    // neither is added.
    if (!advice.isEmpty())
        lines << QString() << Localisation::Txt_CarteConflits() << advice;
    return lines.join(u'\n');
}

// May run before the window is shown, when the widget's size is not final. MapWidget::resizeEvent
// then keeps the world fitted here and changes only the size.
void MapWindow::fitAll()
{
    m_mapWidget->setView(map::fitting(m_map, m_mapWidget->size()));
}

// Highlights the airport's pack, brings the airport to the middle and fills the side panel with
// its tile.
void MapWindow::centreOn(const scan::MapAirport& airport)
{
    m_mapWidget->setHighlighted(airport.entry);
    const map::MapView& now = m_mapWidget->view();
    // Zooms in when needed, never out. For a 720 by 420 widget at 40 pixels per degree, the scale
    // becomes 120 and the world 6 by 3.5 degrees; at 200 it stays 200.
    const double scale = std::max(now.pixelsPerDegree(), AirportScale);
    QRectF world(0, 0, now.size.width() / scale, now.size.height() / scale);
    world.moveCenter(QPointF(airport.position.lon, airport.position.lat));
    m_mapWidget->setView(map::MapView{world, now.size});
    // When no tile of the map lies under the airport, the panel keeps the text it had.
    if (const scan::MapTile* tile =
            map::tileAt(m_map, QPointF(airport.position.lon, airport.position.lat)))
        showTile(tile->tile);
}

// Stops at the first match: a whole airport code in any case, then a pack name containing the
// text, in the install's order. Blank text does nothing.
void MapWindow::search()
{
    const QString text = m_search->text().trimmed();
    if (text.isEmpty() || !m_install)
        return;
    // A code names one airport, where a pack's name may merely contain it: codes first.
    for (const scan::MapAirport& airport : m_map.airports) {
        if (QString::fromUtf8(airport.icao).compare(text, Qt::CaseInsensitive) == 0
            || QString::fromUtf8(airport.id).compare(text, Qt::CaseInsensitive) == 0)
            return centreOn(airport);
    }
    const QList<scan::InstalledPack>& packs = m_install->packs;
    for (qsizetype entry = 0; entry < packs.size(); ++entry) {
        if (packs.at(entry).name.contains(text, Qt::CaseInsensitive))
            return showEntry(entry);
    }
    IdleFlag& idle = m_host.idle();
    // Lives to the end of the method, so it spans the message.
    const IdleFlag::Work work(idle);
    m_host.dialogs().notify(FillPlaceholders(Localisation::Txt_CarteIntrouvable(), {text}),
                            IconNote, this);
}

// Gives the path to write, with its .png ending and any replacement agreed to, or nothing when the
// dialog is cancelled.
std::optional<QString> MapWindow::askImagePath()
{
    GuiDialogs& dialogs = m_host.dialogs();
    QString folder = m_exportFolder;
    // The folder of the last export may be gone since, hence the test. The documents folder comes
    // next, then the home folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = m_host.desktop().documentsFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    QString name = Localisation::Txt_CarteNomImage();
    for (;;) {
        const MaybeItem target = dialogs.MyDialogSave(*itemAtPath(QDir(folder).filePath(name)),
                                                      Localisation::Txt_CarteExporterTitre(),
                                                      Localisation::Txt_CarteFiltrePng(), this);
        if (!target)
            return std::nullopt;
        QString path = target->fsPath();
        // Tests the last suffix only: "map.v2" becomes "map.v2.png", while "map.PNG" is kept as it
        // is.
        if (QFileInfo(path).suffix().compare(u"png"_s, Qt::CaseInsensitive) != 0)
            path += u".png"_s;
        folder = QFileInfo(path).absolutePath();
        name = QFileInfo(path).fileName();
        // Asked after the suffix is added, since the dialog was given the name without it: "map"
        // typed there may mean replacing "map.png". A refusal opens the dialog again on the same
        // folder and name.
        if (!QFileInfo::exists(path)
            || dialogs.confirm(FillPlaceholders(Localisation::Txt_CarteRemplacer(),
                                                {QDir::toNativeSeparators(path)}),
                               Localisation::Btn_Remplacer(), Localisation::Btn_Annuler(),
                               IconCaution, this))
            return path;
    }
}

void MapWindow::exportImage()
{
    IdleFlag& idle = m_host.idle();
    if (!m_install || !idle.isIdle() || idle.atWork()) {
        m_host.dialogs().beep();
        return;
    }
    const IdleFlag::Work work(idle);
    const std::optional<QString> path = askImagePath();
    if (!path)
        return;
    // Remembered before the writing, so the next export starts in this folder even if this one
    // fails.
    m_exportFolder = QFileInfo(*path).absolutePath();
    // What the widget shows, at its size, written whole.
    const QImage image = map::renderMap(m_mapWidget->view(), m_mapWidget->scene());
    // The PNG is encoded in memory first: if that fails, writeWholeFile is not called and a file
    // already at the path is left alone. Both failures give the same message.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") || !writeWholeFile(*path, bytes))
        m_host.dialogs().notify(FillPlaceholders(Localisation::Cli_CarteImageImposs(),
                                                 {QDir::toNativeSeparators(*path)}),
                                IconCaution, this);
}

} // namespace kv
