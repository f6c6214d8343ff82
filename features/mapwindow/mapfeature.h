#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <optional>

namespace kv {

class FeatureHost;
class MapWindow;

// "Carte des packs": reads the packs of the text shown (else of the scenery_packs.ini field's
// file) on a worker thread, then shows them by tile in one window, kept and brought up again.
class MapFeature final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MapFeature)

public:
    explicit MapFeature(FeatureHost& host);
    ~MapFeature() override;

    void ActCarteDesPacks();
    // The map with the tiles of the pack whose line, or folder name, is `pack` highlighted; read
    // first when no map is up.
    void showPack(const QString& pack);

    // The window once made, else nothing.
    MapWindow* window() const;
    // Where the window is, or was last, or is to open (kept in the preferences).
    QRect place() const;
    void setPlace(const QRect& place) { m_place = place; }

private:
    struct MapScan;
    // Reads, then shows the map and, when given, that pack.
    void read(const std::optional<QString>& pack);
    void CarteDesPacks_Done(MapScan scanned, const std::optional<QString>& pack);
    void highlight(const QString& pack);

    FeatureHost& m_host;
    QPointer<MapWindow> m_window;
    QRect m_place{-1, -1, 0, 0};
};

} // namespace kv
