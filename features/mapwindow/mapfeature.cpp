// "Carte des packs": the packs read on a worker thread, then the window of the map.
#include "mapfeature.h"

#include "core/text/localisation.h"
#include "core/userio/worker.h"
#include "features/mapwindow/mapwindow.h"
#include "features/reportwindow/featurehost.h"
#include "features/reportwindow/reportwindow.h"
#include "features/reportwindow/scanprogress.h"
#include "scan/install/installscan.h"
#include "scan/proposal/tilemap.h"
#include "utilities/desktop.h"
#include "utilities/dialogs.h"
#include "utilities/idleflag.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace kv {

struct MapFeature::MapScan
{
    scan::InstallScan scan;
    scan::InstallMap map;
};

MapFeature::MapFeature(FeatureHost& host) : m_host(host) {}

MapFeature::~MapFeature()
{
    delete m_window;
}

QRect MapFeature::place() const
{
    return m_window && m_window->isVisible() ? m_window->geometry() : m_place;
}

MapWindow* MapFeature::window() const
{
    return m_window;
}

void MapFeature::ActCarteDesPacks()
{
    read(std::nullopt);
}

void MapFeature::showPack(const QString& pack)
{
    IdleFlag& idle = m_host.idle();
    if (!idle.isIdle() || idle.atWork()) {
        m_host.dialogs().beep();
        return;
    }
    if (!m_window || !m_window->hasInstall() || !m_window->isVisible())
        return read(pack);
    highlight(pack);
}

void MapFeature::read(const std::optional<QString>& pack)
{
    IdleFlag& idle = m_host.idle();
    if (!idle.isIdle() || idle.atWork())
        return;
    const QString iniField = m_host.iniField();
    const QString dataFolder = m_host.dataFolder();
    // What X-Plane would draw once the text shown is saved, when the window holds one.
    const std::optional<QString> shown = m_host.heldSceneryText();
    auto result = std::make_shared<MapScan>();
    m_host.scans().start(
        u"ProgressCarte"_s, Localisation::Txt_CarteTitre(), Localisation::Txt_CarteLecture,
        [=](const Worker::Control& control) {
            const auto progress = [&](qsizetype done, qsizetype total) {
                control.report(done, total);
                return control.cancelled();
            };
            result->scan = scan::scanInstall({iniField, dataFolder, progress, shown, {}});
            if (result->scan.install)
                result->map = scan::mapOf(*result->scan.install);
        },
        [this, result, pack] { CarteDesPacks_Done(std::move(*result), pack); });
}

void MapFeature::CarteDesPacks_Done(MapScan scanned, const std::optional<QString>& pack)
{
    IdleFlag& idle = m_host.idle();
    if (!scanned.scan.install) {
        // Stopped, or a file that cannot be used.
        if (const QString refusal = scanned.scan.refusal(Localisation::Cli_CarteIlisible());
            !refusal.isEmpty()) {
            const IdleFlag::Work work(idle);
            m_host.dialogs().notify(refusal, IconCaution, m_host.hostWindow());
        }
        return idle.setIdle(true);
    }
    if (!m_window) {
        m_window = new MapWindow(m_host, m_host.hostWindow());
        // Where it was last, else its design size where the screen has room, else what fits (as
        // the reports are placed); its place follows it into the preferences.
        const QRect wanted = m_place.isValid() && m_place.width() > 0
                                 ? m_place
                                 : QRect(QPoint(40, 40), m_window->size());
        m_window->setGeometry(
            ReportWindow::placement(wanted, m_host.desktop().availableScreenArea()));
        connect(m_window, &QDialog::finished, this, [this] {
            if (m_window)
                m_place = m_window->geometry();
        });
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // Shown first, so that the view is fitted to the widget's real size.
    m_window->setInstall(std::move(*scanned.scan.install), std::move(scanned.map));
    if (pack)
        highlight(*pack);
    idle.setIdle(true);
}

void MapFeature::highlight(const QString& pack)
{
    m_window->show();
    m_window->raise();
    if (const std::optional<qsizetype> entry = m_window->entryOf(pack))
        m_window->showEntry(*entry);
    else
        m_host.dialogs().beep();
}

} // namespace kv
