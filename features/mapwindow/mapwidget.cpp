#include "mapwidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

// The land outlines are this library's resource, which a static library keeps only when something
// names it. Outside the namespace: the resource's function is global.
static void initMapData()
{
    Q_INIT_RESOURCE(map);
}

namespace kv {
namespace {

constexpr double NotchFactor = 1.25;
// A wheel notch, in the eighths of a degree wheels report.
constexpr double NotchDelta = 120.0;

} // namespace

MapWidget::MapWidget(QWidget* parent) : QWidget(parent)
{
    initMapData();
    setObjectName(QStringLiteral("MapCarte"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 150);
    m_view.size = size();
}

MapWidget::~MapWidget() = default;

void MapWidget::setScene(const map::MapScene& scene)
{
    m_scene = scene;
    update();
}

void MapWidget::setHighlighted(std::optional<qsizetype> entry)
{
    m_scene.highlighted = entry;
    update();
}

void MapWidget::setView(const map::MapView& view)
{
    m_view = view;
    if (m_view.size != size())
        m_view = map::MapView{m_view.world, size()};
    update();
}

void MapWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    map::drawMap(painter, m_view, m_scene);
}

void MapWidget::resizeEvent(QResizeEvent* event)
{
    // The same centre and scale: a resize shows more or less around what was in sight. Before
    // it is first shown, the part of the world set is what must be in sight.
    const QSize now = event->size();
    if (!isVisible() || m_view.size.isEmpty() || now.isEmpty()) {
        m_view.size = now;
        return;
    }
    const double scale = m_view.pixelsPerDegree();
    const QSizeF span(now.width() / scale, now.height() / scale);
    QRectF world(QPointF(), span);
    world.moveCenter(m_view.world.center());
    m_view = map::MapView{world, now};
}

void MapWidget::wheelEvent(QWheelEvent* event)
{
    const double notches = event->angleDelta().y() / NotchDelta;
    if (notches == 0)
        return event->ignore();
    setView(m_view.zoomed(event->position(), std::pow(NotchFactor, notches)));
    event->accept();
}

void MapWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressedAt = event->position().toPoint();
    m_lastAt = *m_pressedAt;
    m_dragged = false;
}

void MapWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressedAt)
        return QWidget::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    if (!m_dragged && (at - *m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragged = true;
    setView(m_view.panned(at - m_lastAt));
    m_lastAt = at;
}

void MapWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressedAt || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const bool click = !m_dragged;
    m_pressedAt.reset();
    if (!click || !m_scene.map)
        return;
    if (const scan::MapTile* tile = map::tileAt(*m_scene.map, m_view.toDegrees(event->position())))
        Q_EMIT tileClicked(tile->tile);
}

void MapWidget::keyPressEvent(QKeyEvent* event)
{
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QPointF step(width() / 8.0, height() / 8.0);
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return setView(m_view.zoomed(centre, NotchFactor));
    case Qt::Key_Minus:
        return setView(m_view.zoomed(centre, 1 / NotchFactor));
    // The world follows the key as it would a drag the other way: the view moves that way.
    case Qt::Key_Left:
        return setView(m_view.panned({step.x(), 0}));
    case Qt::Key_Right:
        return setView(m_view.panned({-step.x(), 0}));
    case Qt::Key_Up:
        return setView(m_view.panned({0, step.y()}));
    case Qt::Key_Down:
        return setView(m_view.panned({0, -step.y()}));
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace kv
