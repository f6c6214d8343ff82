#pragma once

#include "mapdraw/mapdraw.h"
#include "scan/formats/aptdat.h"

#include <QPoint>
#include <QWidget>

#include <optional>

namespace kv {

// The install's map as "--png" draws it, on a widget: the wheel zooms around the pointer, "+" and
// "-" around the centre, a drag or the arrow keys pan, and a click on a tile names it.
class MapWidget final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MapWidget)

public:
    explicit MapWidget(QWidget* parent = nullptr);
    ~MapWidget() override;

    // The scene's map and install belong to the caller and outlive their use here.
    void setScene(const map::MapScene& scene);
    const map::MapScene& scene() const { return m_scene; }
    void setHighlighted(std::optional<qsizetype> entry);

    const map::MapView& view() const { return m_view; }
    // `view` at this widget's size.
    void setView(const map::MapView& view);

    QSize sizeHint() const override { return {720, 420}; }

Q_SIGNALS:
    void tileClicked(scan::Tile tile);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    map::MapView m_view;
    map::MapScene m_scene;
    // The press being followed: where it began, where the pointer was last, whether it moved.
    std::optional<QPoint> m_pressedAt;
    QPoint m_lastAt;
    bool m_dragged = false;
};

} // namespace kv
