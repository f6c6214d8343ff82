#pragma once

#include <QObject>

namespace kv {

// The program's busy/idle flag (DrapMenu): True while the program is idle. Each window listens to
// `idleChanged` and enables or disables its own controls (the enabling rule, EnableMenuBoutons).
class IdleFlag final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IdleFlag)

public:
    explicit IdleFlag(QObject* parent = nullptr) : QObject(parent) {}

    bool isIdle() const { return m_idle; }
    // Sets the flag and has every window apply it, even when the value is the same.
    void setIdle(bool idle);
    // Sets the flag without redrawing anything (dialogs take it down while they are up); the
    // controls follow at the next setIdle.
    void setIdleQuietly(bool idle) { m_idle = idle; }

Q_SIGNALS:
    void idleChanged(bool idle);

private:
    bool m_idle = false;
};

} // namespace kv
