/*
 * Puts real lanes and timers on a running Qt event loop and checks in which order, on which thread
 * and whether at all their callbacks arrive. The test body is the GUI thread: work runs on the
 * lane's own thread, and its results reach the test only while the body pumps events. Waiting with
 * waitOffTheGuiThread instead leaves results queued, so a test can destroy the receiving context
 * at a known moment.
 */
#include "app/shell/WorkLane.h"

#include "app/shell/LiveScheduler.h"
#include "tests/app/shell/support/QtApplication.h"

#include <QObject>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orrinel {
namespace {

using namespace std::chrono_literals;

TEST(WorkLane, RunsWorkOffTheGuiThreadAndHandsResultsBackInPostingOrder) {
    WorkLane lane("test-lane");
    QObject context;
    const auto gui = std::this_thread::get_id();
    std::vector<int> results;
    std::atomic<bool> ranOnGui = false;
    bool doneOffGui = false;
    for (int i = 0; i < 100; ++i) {
        // Job 0 sleeps 2000 µs and job 99 only 20 µs, so jobs run side by side would finish nearly
        // in reverse.
        lane.post(
            &context,
            [i, gui, &ranOnGui] {
                ranOnGui = ranOnGui || std::this_thread::get_id() == gui;
                // Later jobs finish faster: order must come from the lane, not from timing.
                std::this_thread::sleep_for(std::chrono::microseconds((100 - i) * 20));
                return i;
            },
            [&, gui](int value) {
                // A plain bool and vector are enough here: this callback belongs on the GUI
                // thread, which also reads them.
                doneOffGui = doneOffGui || std::this_thread::get_id() != gui;
                results.push_back(value);
            });
    }
    // Ends the test on a timeout, so the loop below cannot index past a short vector.
    ASSERT_TRUE(testing::processEventsUntil([&] { return results.size() == 100; }));
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(results[i], i);
    }
    EXPECT_FALSE(ranOnGui);
    EXPECT_FALSE(doneOffGui);
}

TEST(WorkLane, WorkWithoutAResultStillReportsItsEnd) {
    WorkLane lane("test-lane");
    QObject context;
    std::atomic<int> sideEffect = 0;
    bool done = false;
    // The work returns nothing, so its end callback takes no argument; reading 7 there shows that
    // the work ran first.
    lane.post(
        &context, [&] { sideEffect = 7; }, [&] { done = sideEffect == 7; });
    ASSERT_TRUE(testing::processEventsUntil([&] { return done; }));
}

TEST(WorkLane, AResultWhoseContextIsGoneIsDropped) {
    WorkLane lane("test-lane");
    auto context = std::make_unique<QObject>();
    std::atomic<bool> finished = false;
    bool delivered = false;
    lane.post(
        context.get(),
        [&] {
            finished = true;
            return 1;
        },
        [&](int) { delivered = true; });
    // Waited for without running the GUI thread's events, which would take the result.
    ASSERT_TRUE(testing::waitOffTheGuiThread([&] { return lane.isIdle(); }));
    context.reset(); // before the GUI thread took the result
    // Gives a wrongly kept result its chance to arrive; without this pass the check on delivered
    // would prove nothing.
    QCoreApplication::processEvents();
    // Tells a dropped result from a job that never ran, which would leave delivered false too.
    EXPECT_TRUE(finished);
    EXPECT_FALSE(delivered);
}

// A long job hands calls to the GUI thread while it runs: each arrives there in the order handed, before the
// job's own result and before the results of jobs posted after it; none arrives once the context is gone.
TEST(WorkLane, ReportedCallsArriveInOrderBeforeTheResult) {
    WorkLane lane("test-lane");
    auto context = std::make_unique<QObject>();
    const auto gui = std::this_thread::get_id();
    std::vector<int> arrived;
    bool offGui = false;
    lane.post(
        context.get(),
        [&arrived, &offGui, gui](std::stop_token, const WorkLane::Report& report) {
            for (int i = 0; i < 50; ++i) {
                // Takes i by value, as the call runs later on the GUI thread when the loop has
                // moved on.
                report([i, &arrived, &offGui, gui] {
                    offGui = offGui || std::this_thread::get_id() != gui;
                    arrived.push_back(i);
                });
            }
            return 50;
        },
        [&](int value) { arrived.push_back(value); });
    lane.post(
        context.get(), [] { return 51; }, [&](int value) { arrived.push_back(value); });
    ASSERT_TRUE(testing::processEventsUntil([&] { return arrived.size() == 52; }));
    // The reports fill 0 to 49, the first job's result is 50 and the second job's is 51, so a swap
    // shows as a value unlike its index.
    for (int i = 0; i < 52; ++i) {
        EXPECT_EQ(arrived[i], i);
    }
    EXPECT_FALSE(offGui);

    bool late = false;
    // The reported call and the result set the same flag, so either one arriving fails the test.
    lane.post(
        context.get(),
        [&late](std::stop_token, const WorkLane::Report& report) { report([&late] { late = true; }); },
        [&late] { late = true; });
    ASSERT_TRUE(testing::waitOffTheGuiThread([&] { return lane.isIdle(); }));
    context.reset(); // before the GUI thread took the call and the result
    QCoreApplication::processEvents();
    EXPECT_FALSE(late);
}

TEST(WorkLane, GoingAwayStopsTheJobInHandAndDropsTheRest) {
    // Declared outside the block, because the jobs refer to them until the lane is gone at its
    // closing brace.
    std::atomic<bool> stopped = false;
    std::atomic<bool> started = false;
    std::atomic<int> laterJobs = 0;
    {
        WorkLane lane("test-lane");
        lane.post([&](std::stop_token stop) {
            started = true;
            std::mutex mutex;
            std::condition_variable_any wake;
            std::unique_lock lock(mutex);
            // The predicate never holds, so wait_for returns false both on a stop and after 30 s;
            // stop_requested tells the two apart.
            stopped = wake.wait_for(lock, stop, 30s, [] { return false; }) == false && stop.stop_requested();
        });
        for (int i = 0; i < 5; ++i) {
            lane.post([&] { ++laterJobs; });
        }
        // Without this wait the lane could go away before the first job began, and stopped would
        // stay false.
        while (!started) {
            std::this_thread::sleep_for(1ms);
        }
    }
    EXPECT_TRUE(stopped);
    EXPECT_EQ(laterJobs, 0);
}

TEST(LiveScheduler, RunsAnActionOnceAfterItsDelayUnlessCancelled) {
    QObject owner;
    LiveScheduler scheduler(&owner);
    int ran = 0;
    int cancelledRan = 0;
    scheduler.schedule(10ms, [&] { ++ran; });
    const auto cancelled = scheduler.schedule(10ms, [&] { ++cancelledRan; });
    // Cancelled before any event is pumped, so the timer has had no chance to fire.
    scheduler.cancel(cancelled);
    ASSERT_TRUE(testing::processEventsUntil([&] { return ran == 1; }));
    // Pumps for 50 ms, well past the 10 ms delay, so a second run or an uncancelled action would
    // show.
    testing::processEventsUntil([] { return false; }, 50ms);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(cancelledRan, 0);
}

TEST(LiveScheduler, PendingActionsGoWithTheirOwner) {
    int ran = 0;
    {
        auto owner = std::make_unique<QObject>();
        LiveScheduler scheduler(owner.get());
        scheduler.schedule(10ms, [&] { ++ran; });
        // The owner goes while the action is pending and before the scheduler, which leaves the
        // block after it.
        owner.reset();
    }
    testing::processEventsUntil([] { return false; }, 50ms);
    EXPECT_EQ(ran, 0);
}

} // namespace
} // namespace orrinel
