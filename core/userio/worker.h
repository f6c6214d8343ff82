#pragma once

#include <QList>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace kv {

// Runs long work on a thread of its own, so that the window stays responsive. The work's progress
// and its end reach the worker's own thread (the window's) as queued calls; cancel() asks the work
// to stop and drops what it would still report, and the destructor cancels and waits, so that no
// work outlives what it reads.
class Worker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Worker)

public:
    // What the work sees of its worker, on the work's thread.
    class Control
    {
    public:
        // Asked to stop: the work returns as soon as it can; what it returns is dropped.
        bool cancelled() const { return m_cancelled->load(std::memory_order_relaxed); }
        // How far the work got; `total` is -1 when unknown.
        void report(qint64 done, qint64 total) const;

    private:
        friend class Worker;
        Control(Worker& worker, std::shared_ptr<std::atomic_bool> cancelled)
            : m_worker(worker), m_cancelled(std::move(cancelled))
        {
        }
        Worker& m_worker;
        std::shared_ptr<std::atomic_bool> m_cancelled;
    };
    using Work = std::function<void(const Control&)>;

    explicit Worker(QObject* parent = nullptr);
    ~Worker() override;

    // Runs `work` on a new thread, then `done` on this object's thread, unless cancelled first.
    // Work still under way is cancelled first.
    void start(Work work, std::function<void()> done);
    // Work under way is asked to stop; neither its progress nor `done` follow. Returns at once.
    void cancel();
    // Cancels, then waits until every thread this worker started has ended.
    void cancelAndWait();
    // Work was started and is neither done nor cancelled.
    bool isBusy() const { return m_current != nullptr; }

Q_SIGNALS:
    void progress(qint64 done, qint64 total);

private:
    std::shared_ptr<std::atomic_bool> m_current;
    QList<QThread*> m_threads;
};

} // namespace kv
