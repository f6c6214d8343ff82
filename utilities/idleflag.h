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

    // True while a run, a processing, a save or a choice of file is at work, its dialogs
    // included. A dialog's modality stops the mouse, not what else may reach a window meanwhile
    // (assistive technology, a shortcut, a timer, the other window): every handler asks this first,
    // so that nothing changes what the work reads.
    bool atWork() const { return m_work > 0; }

    // Marks the work for its lifetime; scopes nest.
    class Work final
    {
    public:
        explicit Work(IdleFlag& flag) : m_flag(flag) { ++m_flag.m_work; }
        ~Work() { --m_flag.m_work; }
        Q_DISABLE_COPY_MOVE(Work)

    private:
        IdleFlag& m_flag;
    };

Q_SIGNALS:
    void idleChanged(bool idle);

private:
    bool m_idle = false;
    int m_work = 0;
};

// A handler for a signal that a window connects, refused with a beep while a work is under way
// (see IdleFlag::atWork).
template <typename Beep, typename Handler>
auto unlessAtWork(const IdleFlag& idle, Beep beep, Handler handler)
{
    return [&idle, beep, handler] {
        if (idle.atWork()) {
            beep();
            return;
        }
        handler();
    };
}

} // namespace kv
