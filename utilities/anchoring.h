#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

class QWidget;

namespace kv {

// Window edges a control stays attached to when its window is resized.
enum Lock : unsigned { LockLeft = 1, LockTop = 2, LockRight = 4, LockBottom = 8 };

// Places controls at their design rectangles in a container of a design size and keeps each one
// attached to its locked edges as the container is resized: locked to both opposite edges it
// stretches, locked to the far edge only it moves.
class Anchoring final : public QObject
{
    Q_OBJECT

public:
    Anchoring(QWidget* container, QSize designSize);

    void place(QWidget* control, QRect design, unsigned locks);
    // Lays every control out for the container's current size.
    void apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Anchor
    {
        QPointer<QWidget> control;
        QRect design;
        unsigned locks;
    };
    QRect geometryFor(const Anchor& anchor, QSize size) const;

    QWidget* m_container;
    QSize m_designSize;
    QList<Anchor> m_anchors;
};

} // namespace kv
