#pragma once

#include "scan/install/install.h"
#include "scan/proposal/tilemap.h"

#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace kv {

class FeatureHost;
class MapWidget;

// "Carte des packs": the map of an install read, a search by pack or airport, the packs of the
// tile clicked with what hides what there, and the map's notes. It stays open beside the main
// window.
class MapWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MapWindow)

public:
    MapWindow(FeatureHost& host, QWidget* parent);
    ~MapWindow() override;

    // The install and its map, every tile in view, nothing highlighted.
    void setInstall(scan::Install install, scan::InstallMap map);
    bool hasInstall() const { return m_install.has_value(); }
    // The entry whose line, or folder name, is `pack`.
    std::optional<qsizetype> entryOf(const QString& pack) const;
    // Highlights the entry's tiles and fits the view to them (to its airports when it has none).
    void showEntry(qsizetype entry);
    // Shows the packs of `tile` in the side panel.
    void showTile(scan::Tile tile);

    // "Tout voir", the search field's Return and "Exporter une image…".
    void fitAll();
    void search();
    void exportImage();

private:
    QString tileText(const scan::MapTile& tile) const;
    void centreOn(const scan::MapAirport& airport);
    std::optional<QString> askImagePath();

    FeatureHost& m_host;
    std::optional<scan::Install> m_install;
    scan::InstallMap m_map;
    QString m_exportFolder; // where the last image went
    MapWidget* m_mapWidget = nullptr;
    QLineEdit* m_search = nullptr;
    QPlainTextEdit* m_tile = nullptr;
    QPlainTextEdit* m_notes = nullptr;
};

} // namespace kv
