/*
 * Runs each piece of work on its own QThread, with one shared cancel flag per run. Progress and
 * the end of a run are queued to the worker's thread and check that run's flag there, so a
 * cancelled run stays silent even after a newer one starts.
 */
#include "worker.h"

#include <QThread>

namespace kv {

void Worker::Control::report(qint64 done, qint64 total) const
{
    // Checked again on the worker's thread: progress never follows a cancel.
    QMetaObject::invokeMethod(
        &m_worker,
        [worker = &m_worker, cancelled = m_cancelled, done, total] {
            if (!cancelled->load())
                Q_EMIT worker->progress(done, total);
        },
        Qt::QueuedConnection);
}

Worker::Worker(QObject* parent) : QObject(parent) {}

Worker::~Worker()
{
    cancelAndWait();
}

void Worker::start(Work work, std::function<void()> done)
{
    cancel();
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    m_current = cancelled;
    QThread* thread = QThread::create(
        [this, work = std::move(work), cancelled] { work(Control(*this, cancelled)); });
    thread->setParent(this);
    connect(thread, &QThread::finished, this, [this, thread, cancelled, done = std::move(done)] {
        m_threads.removeOne(thread);
        thread->deleteLater();
        if (cancelled->load())
            return;
        // Cleared before done() runs, so that done() finds the worker idle and may call start()
        // itself.
        m_current.reset();
        done();
    });
    m_threads.append(thread);
    thread->start();
}

void Worker::cancel()
{
    if (m_current)
        m_current->store(true);
    m_current.reset();
}

void Worker::cancelAndWait()
{
    cancel();
    // The list stays unchanged during this loop, as threads are removed from it by queued calls on
    // this same thread.
    for (QThread* thread : std::as_const(m_threads))
        thread->wait();
}

} // namespace kv
