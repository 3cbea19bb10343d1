#pragma once

#include "core/engine/WorkConditions.h"
#include "core/foundation/Date.h"
#include "core/foundation/Uuid.h"
#include "core/model/WorkOrigin.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ranges>
#include <vector>

namespace orrinel {

// The bounded first-in-first-out list of settled files waiting to be renamed; new files go before swept ones.
class WorkQueue {
public:
    static constexpr int64_t defaultCapacity = 500;

    struct Item {
        Uuid folderID;
        std::filesystem::path url;
        Date enqueuedAt;
        WorkOrigin origin = WorkOrigin::arrival;

        bool isArrival() const { return origin == WorkOrigin::arrival; }
        bool isBacklog() const { return origin == WorkOrigin::backlog; }
        friend bool operator==(const Item&, const Item&) = default;
    };

    struct EnqueueOutcome {
        enum class Case { queuedDroppingOldest, queued, alreadyQueued };

        Case outcome = Case::queued;
        std::filesystem::path droppedURL; // for queuedDroppingOldest only

        friend bool operator==(const EnqueueOutcome&, const EnqueueOutcome&) = default;
    };

    explicit WorkQueue(int64_t capacity = defaultCapacity) : m_capacity(capacity) {}

    EnqueueOutcome enqueue(Item item);
    // The oldest arrival, else the oldest backlog item; none unless the conditions let work run.
    std::optional<Item> next(const WorkConditions& conditions);
    void removeAllWithURL(const std::filesystem::path& url);
    bool contains(const std::filesystem::path& url) const;
    void removeAllInFolder(const Uuid& folderID);

    // The items of each origin in queue order, as views over the queue: counted after every file, so
    // never copied.
    auto arrivals() const { return m_items | std::views::filter(&Item::isArrival); }
    auto backlog() const { return m_items | std::views::filter(&Item::isBacklog); }
    QueueReadiness readiness(const WorkConditions& conditions) const { return conditions.readiness(); }

    const std::vector<Item>& items() const { return m_items; }
    int64_t capacity() const { return m_capacity; }
    int64_t droppedCount() const { return m_droppedCount; }

    friend bool operator==(const WorkQueue&, const WorkQueue&) = default;

private:
    std::vector<Item> m_items;
    int64_t m_capacity;
    int64_t m_droppedCount = 0;
};

} // namespace orrinel
