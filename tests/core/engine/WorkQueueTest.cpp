#include "core/engine/WorkQueue.h"

#include <gtest/gtest.h>

namespace orrinel {
namespace {

const Uuid folderA = *Uuid::parse("00000000-0000-0000-0000-00000000000A");
const Uuid folderB = *Uuid::parse("00000000-0000-0000-0000-00000000000B");
const WorkConditions running{};

WorkQueue::Item item(const char* path, WorkOrigin origin = WorkOrigin::arrival, Uuid folder = folderA) {
    return {folder, path, Date{0}, origin};
}

std::vector<std::string> drain(WorkQueue& queue) {
    std::vector<std::string> out;
    while (auto next = queue.next(running)) {
        out.push_back(next->url.string());
    }
    return out;
}

TEST(WorkQueue, ArrivalsGoBeforeBacklogEachInOrder) {
    WorkQueue queue;
    queue.enqueue(item("/B1", WorkOrigin::backlog));
    queue.enqueue(item("/A1"));
    queue.enqueue(item("/B2", WorkOrigin::backlog));
    queue.enqueue(item("/A2"));
    EXPECT_EQ(std::ranges::distance(queue.arrivals()), 2);
    EXPECT_EQ(queue.backlog().front().url, "/B1");
    // Each view skips the other origin's items wherever they stand: first, between and last.
    const auto urls = [](const WorkQueue::OriginView& view) {
        std::vector<std::string> out;
        for (const auto& each : view) {
            out.push_back(each.url.string());
        }
        return out;
    };
    EXPECT_EQ(urls(queue.arrivals()), (std::vector<std::string>{"/A1", "/A2"}));
    EXPECT_EQ(urls(queue.backlog()), (std::vector<std::string>{"/B1", "/B2"}));
    WorkQueue onlyArrivals;
    onlyArrivals.enqueue(item("/A"));
    EXPECT_TRUE(onlyArrivals.backlog().empty());
    EXPECT_TRUE(WorkQueue().arrivals().empty());
    EXPECT_EQ(drain(queue), (std::vector<std::string>{"/A1", "/A2", "/B1", "/B2"}));
}

TEST(WorkQueue, DuplicateURLsAreNotQueuedTwice) {
    WorkQueue queue;
    EXPECT_EQ(queue.enqueue(item("/x")).outcome, WorkQueue::EnqueueOutcome::Case::queued);
    const auto before = queue;
    EXPECT_EQ(queue.enqueue(item("/x", WorkOrigin::backlog, folderB)).outcome,
              WorkQueue::EnqueueOutcome::Case::alreadyQueued);
    EXPECT_EQ(queue, before);
}

TEST(WorkQueue, FullQueueDropsItsOldestItem) {
    WorkQueue queue(2);
    EXPECT_EQ(queue.enqueue(item("/A")).outcome, WorkQueue::EnqueueOutcome::Case::queued);
    EXPECT_EQ(queue.enqueue(item("/B")).outcome, WorkQueue::EnqueueOutcome::Case::queued);
    EXPECT_EQ(queue.enqueue(item("/C")),
              (WorkQueue::EnqueueOutcome{WorkQueue::EnqueueOutcome::Case::queuedDroppingOldest, "/A"}));
    EXPECT_EQ(queue.droppedCount(), 1);
    EXPECT_EQ(drain(queue), (std::vector<std::string>{"/B", "/C"}));

    WorkQueue none(0);
    EXPECT_EQ(none.enqueue(item("/only")),
              (WorkQueue::EnqueueOutcome{WorkQueue::EnqueueOutcome::Case::queuedDroppingOldest, "/only"}));
    EXPECT_TRUE(none.items().empty());
    EXPECT_EQ(none.droppedCount(), 1);
}

TEST(WorkQueue, NothingLeavesUnlessWorkMayRun) {
    WorkQueue queue(1);
    queue.enqueue(item("/A"));
    for (const WorkConditions& held :
         {WorkConditions{.isPaused = true},
          WorkConditions{.power = PowerState::battery, .renamesOnBatteryToo = false},
          WorkConditions{.thermal = ThermalState::serious}}) {
        EXPECT_FALSE(queue.next(held));
        EXPECT_EQ(queue.readiness(held), held.readiness());
    }
    EXPECT_EQ(queue.items().size(), 1u);
}

TEST(WorkQueue, RemovalsKeepTheOrderOfTheRest) {
    WorkQueue queue;
    queue.enqueue(item("/1"));
    queue.enqueue(item("/2", WorkOrigin::arrival, folderB));
    queue.enqueue(item("/3"));
    queue.enqueue(item("/4", WorkOrigin::arrival, folderB));
    queue.removeAllWithURL("/missing");
    EXPECT_EQ(queue.items().size(), 4u);
    queue.removeAllWithURL("/3");
    queue.removeAllInFolder(folderA);
    EXPECT_EQ(drain(queue), (std::vector<std::string>{"/2", "/4"}));
}

} // namespace
} // namespace orrinel
