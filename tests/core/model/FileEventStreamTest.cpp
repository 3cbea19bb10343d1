#include "core/model/FileEventStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>
#include <vector>

namespace orrinel {
namespace {

FileEvent eventNumber(int n) {
    return FileEvent{Uuid(), "/watched/file-" + std::to_string(n), FileEventKind::appeared, Date{double(n)},
                     WorkOrigin::arrival};
}

TEST(FileEventStream, DeliversEverythingInOrderAndThenFinishes) {
    auto [stream, continuation] = FileEventStream::make();
    int released = 0;
    continuation.onTermination([&] { ++released; });
    // A consumer that has not started yet loses nothing, however much arrives.
    for (int n = 0; n < 10000; ++n) {
        ASSERT_TRUE(continuation.yield(eventNumber(n)));
    }
    continuation.finish();
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(continuation.yield(eventNumber(-1)));
    for (int n = 0; n < 10000; ++n) {
        const auto event = stream.next();
        ASSERT_TRUE(event);
        ASSERT_EQ(*event, eventNumber(n));
    }
    EXPECT_FALSE(stream.next());
    EXPECT_FALSE(stream.next());
    stream.stop();
    EXPECT_EQ(released, 1);
}

// A consumer takes a burst as runs: what waits, in order, up to its limit, without blocking when none waits.
TEST(FileEventStream, TakesWhatIsBufferedInOrderUpToALimit) {
    auto [stream, continuation] = FileEventStream::make();
    EXPECT_TRUE(stream.takeBuffered(10).empty());
    for (int n = 0; n < 5; ++n) {
        ASSERT_TRUE(continuation.yield(eventNumber(n)));
    }
    EXPECT_EQ(stream.takeBuffered(3),
              (std::vector<FileEvent>{eventNumber(0), eventNumber(1), eventNumber(2)}));
    EXPECT_EQ(stream.next(), eventNumber(3));
    continuation.finish();
    // A finished stream still gives what it buffered; a stopped one gives nothing.
    EXPECT_EQ(stream.takeBuffered(10), std::vector<FileEvent>{eventNumber(4)});
    ASSERT_TRUE(continuation.yield(eventNumber(5)) == false);

    auto [stopped, producer] = FileEventStream::make();
    ASSERT_TRUE(producer.yield(eventNumber(0)));
    stopped.stop();
    EXPECT_TRUE(stopped.takeBuffered(10).empty());
}

TEST(FileEventStream, ConsumerOnAnotherThreadSeesEveryEvent) {
    auto [stream, continuation] = FileEventStream::make();
    std::jthread producer([c = continuation] {
        for (int n = 0; n < 5000; ++n) {
            c.yield(eventNumber(n));
        }
        c.finish();
    });
    int expected = 0;
    while (auto event = stream.next()) {
        ASSERT_EQ(*event, eventNumber(expected));
        ++expected;
    }
    EXPECT_EQ(expected, 5000);
}

TEST(FileEventStream, StopFromAnotherThreadWakesTheConsumerAndReleasesOnce) {
    auto [stream, continuation] = FileEventStream::make();
    std::atomic<int> released = 0;
    continuation.onTermination([&] { ++released; });
    std::latch waiting(1);
    std::optional<FileEvent> received = eventNumber(0);
    std::thread consumer([&, s = &stream] {
        waiting.count_down();
        received = s->next();
    });
    waiting.wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stream.stop();
    consumer.join();
    EXPECT_FALSE(received);
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(continuation.isTerminated());
    EXPECT_FALSE(continuation.yield(eventNumber(1)));
    continuation.finish();
    stream.stop();
    EXPECT_EQ(released, 1);
}

TEST(FileEventStream, StoppingDropsWhatWasBuffered) {
    auto [stream, continuation] = FileEventStream::make();
    continuation.yield(eventNumber(1));
    stream.stop();
    EXPECT_FALSE(stream.next());
}

TEST(FileEventStream, DroppingTheStreamReleasesTheProducer) {
    int released = 0;
    FileEventStream::Continuation kept = [&] {
        auto [stream, continuation] = FileEventStream::make();
        continuation.onTermination([&] { ++released; });
        continuation.yield(eventNumber(1));
        return continuation;
    }();
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(kept.isTerminated());
}

TEST(FileEventStream, ReleasedExactlyOnceWhenFinishAndStopRace) {
    for (int round = 0; round < 200; ++round) {
        auto [stream, continuation] = FileEventStream::make();
        std::atomic<int> released = 0;
        continuation.onTermination([&] { ++released; });
        std::latch start(2);
        std::jthread finisher([&, c = continuation] {
            start.arrive_and_wait();
            c.finish();
        });
        std::jthread stopper([&, s = &stream] {
            start.arrive_and_wait();
            s->stop();
        });
        finisher.join();
        stopper.join();
        ASSERT_EQ(released, 1) << "round " << round;
    }
}

TEST(FileEventStream, HandlerSetAfterTheEndRunsAtOnce) {
    auto [stream, continuation] = FileEventStream::make();
    stream.stop();
    int released = 0;
    continuation.onTermination([&] { ++released; });
    EXPECT_EQ(released, 1);
    continuation.onTermination([&] { ++released; });
    EXPECT_EQ(released, 1);
}

TEST(FileEventStream, LastContinuationGoneFinishesTheStream) {
    auto parts = FileEventStream::make();
    FileEventStream stream = std::move(parts.stream);
    {
        FileEventStream::Continuation continuation = std::move(parts.continuation);
        continuation.yield(eventNumber(7));
    }
    EXPECT_EQ(stream.next(), eventNumber(7));
    EXPECT_FALSE(stream.next()); // does not block
}

TEST(FileEventStream, StopTokenEndsAWaitButNotTheStream) {
    auto [stream, continuation] = FileEventStream::make();
    std::stop_source source;
    std::optional<FileEvent> received = eventNumber(0);
    std::thread consumer([&, s = &stream] { received = s->next(source.get_token()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    source.request_stop();
    consumer.join();
    EXPECT_FALSE(received);
    EXPECT_FALSE(continuation.isTerminated());
    continuation.yield(eventNumber(3));
    EXPECT_EQ(stream.next(), eventNumber(3));
}

TEST(FileEventStream, MovedStreamKeepsOneOwner) {
    int released = 0;
    auto [stream, continuation] = FileEventStream::make();
    continuation.onTermination([&] { ++released; });
    {
        FileEventStream moved = std::move(stream);
        continuation.yield(eventNumber(5));
        EXPECT_EQ(moved.next(), eventNumber(5));
        EXPECT_EQ(released, 0);
    }
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(stream.next()); // moved-from: empty, never blocks
}

} // namespace
} // namespace orrinel
