/*
 * Checks reading the next file in the background while the current one is still being worked on. A
 * call to start begins one reading, and take hands over the result if path and version still
 * match, waiting if the reading is not finished. HeldExtractor replaces the real reader: it can be
 * held in the middle of a reading, and it counts the readings begun and the readings stopped. That
 * lets the tests fix the moment at which a second start, a release or a stop arrives.
 */
#include "core/engine/ReadAhead.h"

#include "core/naming/ContentExtractor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace orrinel {
namespace {

using namespace std::chrono_literals;

// Only the size varies, so version(10) and version(11) are the same file before and after a
// change.
FileVersion version(int64_t size) {
    return FileVersion{FileIdentity{"1", "42"}, size, Date{100}, Date{100}};
}

// Reads a file by naming it after itself, or waits, when held, until released or stopped.
class HeldExtractor final : public ContentExtractor {
public:
    Expected<ExtractedContent, ExtractionError> extract(const OpenedFile& file, FileKind,
                                                        std::stop_token stop) override {
        std::unique_lock lock(m_mutex);
        ++calls;
        // Wakes waitForCalls, so a test learns that the reading is under way before it goes on.
        m_changed.notify_all();
        // Returns when the reading is released or a stop is requested, whichever comes first. The
        // lock is given up while waiting; otherwise release and waitForCalls could not get in.
        m_changed.wait(lock, stop, [this] { return !held; });
        // The wait also ends on a stop with held still true, so the token has to be asked again to
        // tell the two apart.
        if (stop.stop_requested()) {
            ++stopped;
            return unexpected(ExtractionError::unreadable("stopped"));
        }
        ExtractedContent content;
        content.sourceFilename = file.url().filename().string();
        return content;
    }
    void release() {
        std::lock_guard lock(m_mutex);
        held = false;
        m_changed.notify_all();
    }
    // Returns false after five seconds, so that a reading which never begins fails the test
    // instead of hanging it.
    bool waitForCalls(int count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 5s, [&] { return calls >= count; });
    }

    // The tests set this before the first start, when no other thread can be reading it; after
    // that it changes under the lock in release.
    bool held = false;
    int calls = 0;
    std::atomic<int> stopped = 0;

private:
    std::mutex m_mutex;
    // The _any form is needed because only it has waits that take a stop token.
    std::condition_variable_any m_changed;
};

TEST(ReadAhead, HandsOverOnlyTheFileAtThePathAndVersionItRead) {
    // Shared with ReadAhead, so the test can still read the counters and release a held reading.
    auto extractor = std::make_shared<HeldExtractor>();
    ReadAhead ahead(extractor);
    EXPECT_FALSE(ahead.take("/in/a.pdf", version(10), {})) << "nothing read yet";

    ahead.start("/in/a.pdf", version(10), OpenedFile("/in/a.pdf"), FileKind::pdf, {});
    EXPECT_FALSE(ahead.take("/in/b.pdf", version(10), {})) << "another file";
    // The result has two layers: the outer one tells whether there was a reading for this file,
    // the inner one whether that reading succeeded.
    const auto taken = ahead.take("/in/a.pdf", version(10), {});
    ASSERT_TRUE(taken) << "kept for its own turn";
    ASSERT_TRUE(*taken);
    EXPECT_EQ((*taken)->sourceFilename, "a.pdf");
    EXPECT_FALSE(ahead.take("/in/a.pdf", version(10), {})) << "handed over once";

    // Changed since it was read: dropped, for the caller to read it again.
    ahead.start("/in/a.pdf", version(10), OpenedFile("/in/a.pdf"), FileKind::pdf, {});
    EXPECT_FALSE(ahead.take("/in/a.pdf", version(11), {}));
    // The mismatch above already dropped the reading, so asking with the version that was read
    // finds nothing either.
    EXPECT_FALSE(ahead.take("/in/a.pdf", version(10), {}));
    EXPECT_EQ(extractor->calls, 2);
}

TEST(ReadAhead, AReadingUnderWayIsNotReplacedAndIsWaitedFor) {
    auto extractor = std::make_shared<HeldExtractor>();
    extractor->held = true;
    ReadAhead ahead(extractor);
    ahead.start("/in/a.pdf", version(10), OpenedFile("/in/a.pdf"), FileKind::pdf, {});
    // Without this wait the second start could come before the first reading had begun.
    ASSERT_TRUE(extractor->waitForCalls(1));
    ahead.start("/in/b.pdf", version(10), OpenedFile("/in/b.pdf"), FileKind::pdf, {});
    EXPECT_FALSE(ahead.take("/in/b.pdf", version(10), {})) << "not started beside a.pdf";

    // take blocks this thread until the reading ends, so the release has to come from another. The
    // pause gives take time to start waiting.
    std::thread releaser([&] {
        std::this_thread::sleep_for(50ms);
        extractor->release();
    });
    const auto taken = ahead.take("/in/a.pdf", version(10), {});
    // Joined before the assertion: a failing ASSERT returns from the test, and destroying a thread
    // that is still joinable ends the program.
    releaser.join();
    ASSERT_TRUE(taken);
    EXPECT_TRUE(*taken);
    EXPECT_EQ(extractor->calls, 1);
}

// A quit asked for while a file read ahead is awaited, or while the engine goes, ends the reading at once.
TEST(ReadAhead, AStopEndsTheReadingWhetherAwaitedOrLeft) {
    // When awaited, the stop comes from the token given to take. When left, nobody requests a
    // stop, and the destructor of ReadAhead has to end the reading.
    for (const bool awaited : {true, false}) {
        SCOPED_TRACE(awaited ? "awaited" : "left");
        auto extractor = std::make_shared<HeldExtractor>();
        extractor->held = true;
        std::stop_source quit;
        {
            // In a scope of its own so that it is destroyed before the count of stopped readings
            // is checked.
            ReadAhead ahead(extractor);
            ahead.start("/in/a.pdf", version(10), OpenedFile("/in/a.pdf"), FileKind::pdf,
                        awaited ? std::stop_token{} : quit.get_token());
            ASSERT_TRUE(extractor->waitForCalls(1));
            if (awaited) {
                std::stop_source taker;
                std::thread stopper([&] {
                    std::this_thread::sleep_for(50ms);
                    taker.request_stop();
                });
                const auto taken = ahead.take("/in/a.pdf", version(10), taker.get_token());
                stopper.join();
                // The outer layer is filled, since a reading for this file existed; the inner one
                // holds the error.
                ASSERT_TRUE(taken);
                EXPECT_FALSE(*taken) << "given up, as a reading of the engine's own";
            }
        } // the engine goes: its reading ahead is stopped and waited for
        // Exactly one in both cases: the stop reached the extractor, and the destructor did not
        // return before the extractor had finished.
        EXPECT_EQ(extractor->stopped, 1);
    }
}

} // namespace
} // namespace orrinel
