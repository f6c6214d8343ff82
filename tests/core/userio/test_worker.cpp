/*
 * Checks a worker that runs a function on another thread and brings its progress and its end back
 * to the thread that started it. Those deliveries need the event loop, so the tests wait with
 * qWaitFor or qWait and never block. Cancelling, starting again and destroying the worker each ask
 * the running work to stop, and afterwards neither its reports nor its end may arrive. Flags
 * written by the work are atomic and held by shared pointers, so both threads can use them.
 */
#include "core/userio/worker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using kv::Worker;

namespace {

TEST(Worker, theWorkRunsOffThisThreadAndItsProgressAndEndComeBackToIt)
{
    Worker worker;
    QThread* workThread = nullptr;
    QList<qint64> steps;
    bool progressOnThisThread = true;
    // With the worker as context object the slot runs on the worker's own thread, so the list and
    // the flag need no lock.
    QObject::connect(&worker, &Worker::progress, &worker, [&](qint64 done, qint64 total) {
        steps << done;
        progressOnThisThread &= QThread::currentThread() == qApp->thread();
        EXPECT_EQ(total, 3);
    });
    bool done = false;
    worker.start(
        [&](const Worker::Control& control) {
            workThread = QThread::currentThread();
            for (qint64 step = 1; step <= 3; ++step)
                control.report(step, 3);
        },
        [&] {
            EXPECT_EQ(QThread::currentThread(), qApp->thread());
            done = true;
        });
    // Holds even if the work has already finished, because its end cannot be delivered before the
    // event loop runs.
    EXPECT_TRUE(worker.isBusy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5'000));
    // Reading workThread without a lock is sound here: the work wrote it before its end was
    // queued, and that end has been seen.
    EXPECT_NE(workThread, qApp->thread());
    EXPECT_TRUE(progressOnThisThread);
    EXPECT_EQ(steps, (QList<qint64>{1, 2, 3})); // every report, in order, before the end
    EXPECT_FALSE(worker.isBusy());
}

// Work that reports until it is told to stop, then notes that it stopped.
Worker::Work untilCancelled(std::shared_ptr<std::atomic_bool> stopped)
{
    // The pointer is captured by value, so the flag lives as long as the work does, whatever the
    // test has already left.
    return [stopped](const Worker::Control& control) {
        for (qint64 step = 0; !control.cancelled(); ++step) {
            control.report(step, -1);
            // The short sleep keeps the work from flooding the event queue with reports.
            QThread::msleep(2);
        }
        stopped->store(true);
    };
}

TEST(Worker, aCancelledWorkStopsSoonAndNeitherItsProgressNorItsEndFollow)
{
    Worker worker;
    auto stopped = std::make_shared<std::atomic_bool>(false);
    int reports = 0;
    bool done = false;
    QObject::connect(&worker, &Worker::progress, &worker, [&] { ++reports; });
    worker.start(untilCancelled(stopped), [&] { done = true; });
    // Waiting for a few reports proves that the work is running, so the cancel below interrupts it
    // and does not merely prevent its start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports > 3; }, 5'000));

    QElapsedTimer clock;
    clock.start();
    worker.cancel();
    EXPECT_FALSE(worker.isBusy());
    // Slots run on this thread alone, so the number cannot change between the cancel and this
    // line.
    const int reportsAtCancel = reports;
    ASSERT_TRUE(QTest::qWaitFor([&] { return stopped->load(); }, 1'000));
    EXPECT_LT(clock.elapsed(), 1'000);
    QTest::qWait(50); // reports queued before the cancel, and the end, are dropped
    EXPECT_EQ(reports, reportsAtCancel);
    EXPECT_FALSE(done);
}

TEST(Worker, aNewWorkCancelsTheOneUnderWayAndOnlyTheNewOneEnds)
{
    Worker worker;
    auto firstStopped = std::make_shared<std::atomic_bool>(false);
    int firstEnds = 0;
    int secondEnds = 0;
    worker.start(untilCancelled(firstStopped), [&] { ++firstEnds; });
    // The second start comes while the first work may still be looping, and its own work is empty,
    // so its end comes soon.
    worker.start([](const Worker::Control&) {}, [&] { ++secondEnds; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondEnds == 1; }, 5'000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstStopped->load(); }, 1'000));
    // Gives a stray end of the first work time to arrive before the counts are compared.
    QTest::qWait(20);
    EXPECT_EQ(firstEnds, 0);
    EXPECT_EQ(secondEnds, 1);
}

TEST(Worker, itsEndWaitsForTheWorkSoThatNothingItReadsIsFreedUnderIt)
{
    auto stopped = std::make_shared<std::atomic_bool>(false);
    {
        Worker worker;
        worker.start(untilCancelled(stopped), [] { ADD_FAILURE() << "a cancelled work ended"; });
        // Long enough for the work to be under way, as a rule, when the closing brace destroys the
        // worker.
        QTest::qWait(20);
    }
    EXPECT_TRUE(stopped->load());

    // A work that ignores the request still ends before the worker does.
    auto finished = std::make_shared<std::atomic_bool>(false);
    {
        Worker worker;
        worker.start(
            [finished](const Worker::Control&) {
                // The work never looks at its control, so the flag can be set right after the
                // block only if the destructor waited out the whole sleep.
                QThread::msleep(150);
                finished->store(true);
            },
            [] {});
    }
    EXPECT_TRUE(finished->load());
}

} // namespace
