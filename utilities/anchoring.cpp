/*
 * Lays out a container's controls from stored design rectangles. Placing a control records its
 * rectangle and locks, then positions it at once, and a resize of the container, caught by an
 * event filter, repositions them all. Each pass starts from the design rectangle, not the current
 * geometry, so repeated resizes cannot accumulate drift.
 */
#include "anchoring.h"

#include <QEvent>
#include <QWidget>

namespace kv {

Anchoring::Anchoring(QWidget* container, QSize designSize)
    : QObject(container), m_container(container), m_designSize(designSize)
{
    container->installEventFilter(this);
}

void Anchoring::place(QWidget* control, QRect design, unsigned locks)
{
    m_anchors.append({control, design, locks});
    control->setGeometry(geometryFor(m_anchors.constLast(), m_container->size()));
}

void Anchoring::apply()
{
    const QSize size = m_container->size();
    for (const Anchor& anchor : std::as_const(m_anchors)) {
        // The guarded pointer turns null once its control is destroyed, so such an entry is
        // skipped.
        if (anchor.control)
            anchor.control->setGeometry(geometryFor(anchor, size));
    }
}

QRect Anchoring::geometryFor(const Anchor& anchor, QSize size) const
{
    const int dw = size.width() - m_designSize.width();
    const int dh = size.height() - m_designSize.height();
    QRect r = anchor.design;
    const bool left = anchor.locks & LockLeft;
    const bool right = anchor.locks & LockRight;
    const bool top = anchor.locks & LockTop;
    const bool bottom = anchor.locks & LockBottom;
    // If the container is 40 wider than designed, a control at left 10, width 100 becomes 140 wide
    // with both locks, or moves to left 50 with the right lock alone.
    if (left && right)
        r.setWidth(r.width() + dw);
    else if (right)
        r.moveLeft(r.left() + dw);
    if (top && bottom)
        r.setHeight(r.height() + dh);
    else if (bottom)
        r.moveTop(r.top() + dh);
    return r;
}

bool Anchoring::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_container && event->type() == QEvent::Resize)
        apply();
    return QObject::eventFilter(watched, event);
}

} // namespace kv
