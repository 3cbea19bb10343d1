/*
 * Checks how save requests are merged, when their completion is reported, and that pending ones
 * survive the saver's end. The tests hold a write open while the test thread changes the state and
 * asks again, then release it and compare the states that were written. The held write is shared
 * by pointer between the test, the saver's callback and, in the last test, a releasing thread.
 * Idleness and completion are awaited by running the Qt event loop.
 */
#include "app/shell/JournalSaver.h"

#include "tests/app/shell/support/QtApplication.h"

#include <QObject>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orrinel {
namespace {

using namespace std::chrono_literals;

// A write that can be held, and that writes down the state it saw: the number of asks made when it began.
struct HeldWrites {
    // Guards all the fields below, since the writer and the test use them from different threads.
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool inWrite = false;
    int state = 0;
    std::vector<int> written;

    void write() {
        std::unique_lock lock(mutex);
        inWrite = true;
        // Copied before the wait, so a change() made while the write is held does not alter what
        // this write records.
        const int seen = state;
        changed.notify_all();
        // Waiting gives up the mutex, which lets change() and release() get in while the write is
        // held.
        changed.wait(lock, [&] { return !holding; });
        written.push_back(seen);
        inWrite = false;
    }
    void hold() {
        std::lock_guard lock(mutex);
        holding = true;
    }
    void release() {
        {
            std::lock_guard lock(mutex);
            holding = false;
        }
        changed.notify_all();
    }
    // Use this only while writes are held: inWrite falls back to false when a write ends, so a
    // quick one could come and go unseen. Gives false after ten seconds.
    bool waitForWrite() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return inWrite; });
    }
    void change() {
        std::lock_guard lock(mutex);
        ++state;
    }
    std::vector<int> writes() {
        std::lock_guard lock(mutex);
        return written;
    }
};

TEST(JournalSaver, AsksDuringAWriteBecomeOneMoreWriteOfTheStateAtItsStart) {
    auto writes = std::make_shared<HeldWrites>();
    JournalSaver saver([writes] { writes->write(); });
    // Held before the first ask; otherwise that write could be over before the later asks arrive,
    // and they would not be merged.
    writes->hold();
    writes->change();
    saver.save();
    ASSERT_TRUE(writes->waitForWrite());
    // A fast drain: every ask returns while the first write is still held.
    for (int i = 0; i < 5; ++i) {
        writes->change();
        saver.save();
    }
    EXPECT_FALSE(saver.isIdle());
    writes->release();
    ASSERT_TRUE(testing::processEventsUntil([&] { return saver.isIdle(); }));
    // The first write began at state 1. Five more changes bring it to 6, and the five asks made
    // meanwhile share one write that sees 6.
    EXPECT_EQ(writes->writes(), (std::vector<int>{1, 6})) << "the last write carries the newest state";
}

TEST(JournalSaver, ADoneComesOnlyAfterAWriteThatBeganAfterItsAsk) {
    auto writes = std::make_shared<HeldWrites>();
    JournalSaver saver([writes] { writes->write(); });
    QObject context;
    writes->hold();
    saver.save();
    ASSERT_TRUE(writes->waitForWrite());
    writes->change();
    bool done = false;
    saver.save(&context, [&] { done = true; });
    writes->release();
    ASSERT_TRUE(testing::processEventsUntil([&] { return done; }));
    EXPECT_EQ(writes->writes(), (std::vector<int>{0, 1})) << "the write in hand when asked does not count";

    // A done whose context is gone is dropped.
    auto gone = std::make_unique<QObject>();
    bool late = false;
    saver.save(gone.get(), [&] { late = true; });
    gone.reset();
    ASSERT_TRUE(testing::processEventsUntil([&] { return saver.isIdle(); }));
    // One more round of events, so that a completion still in the queue would run and be caught by
    // the next check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(late);
    // Only the callback is dropped with its context; the write it was asked with is still made.
    EXPECT_EQ(writes->writes().size(), 3u);
}

TEST(JournalSaver, AWriteAskedForBeforeItGoesIsStillMade) {
    auto writes = std::make_shared<HeldWrites>();
    {
        // Joined after the saver went, which waits for the held write.
        std::jthread releaser;
        JournalSaver saver([writes] { writes->write(); });
        writes->hold();
        saver.save();
        ASSERT_TRUE(writes->waitForWrite());
        writes->change();
        saver.save();
        releaser = std::jthread([writes] {
            std::this_thread::sleep_for(50ms);
            writes->release();
        });
    }
    // Read straight after the block without waiting: the saver's destructor must have finished
    // both the held write and the one still pending.
    EXPECT_EQ(writes->writes(), (std::vector<int>{0, 1}));
}

} // namespace
} // namespace orrinel
