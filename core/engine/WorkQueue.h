#pragma once

#include "core/engine/WorkConditions.h"
#include "core/foundation/Date.h"
#include "core/foundation/Uuid.h"
#include "core/model/WorkOrigin.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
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
    // Returns an item `next` gave out to the head of the queue, where `next` finds it first again, in place
    // of any copy of it queued meanwhile. Nothing is dropped: the item held its place before it was taken,
    // and the caller keeps that place free while the item is out.
    void putBack(Item item);
    // The oldest arrival, else the oldest backlog item; none unless the conditions let work run.
    std::optional<Item> next(const WorkConditions& conditions);
    // The item `next` would take, left in the queue.
    const Item* peek(const WorkConditions& conditions) const;
    void removeAllWithURL(const std::filesystem::path& url);
    bool contains(const std::filesystem::path& url) const;
    void removeAllInFolder(const Uuid& folderID);

    // The items of one origin in queue order, seen through the queue rather than copied. Written out by hand:
    // clang 14 cannot compile libstdc++ 12's range adaptors.
    class OriginView {
    public:
        class iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = Item;
            using difference_type = std::ptrdiff_t;
            using pointer = const Item*;
            using reference = const Item&;

            iterator() = default;
            iterator(const Item* at, const Item* end, WorkOrigin origin)
                : m_at(at), m_end(end), m_origin(origin) {
                skip();
            }
            reference operator*() const { return *m_at; }
            pointer operator->() const { return m_at; }
            iterator& operator++() {
                ++m_at;
                skip();
                return *this;
            }
            iterator operator++(int) {
                iterator before = *this;
                ++*this;
                return before;
            }
            friend bool operator==(const iterator& a, const iterator& b) { return a.m_at == b.m_at; }

        private:
            void skip() {
                while (m_at != m_end && m_at->origin != m_origin) {
                    ++m_at;
                }
            }
            const Item* m_at = nullptr;
            const Item* m_end = nullptr;
            WorkOrigin m_origin = WorkOrigin::arrival;
        };

        OriginView(const std::vector<Item>& items, WorkOrigin origin) : m_items(&items), m_origin(origin) {}
        iterator begin() const { return {m_items->data(), m_items->data() + m_items->size(), m_origin}; }
        iterator end() const {
            const Item* last = m_items->data() + m_items->size();
            return {last, last, m_origin};
        }
        bool empty() const { return begin() == end(); }
        // The first item of the origin; the view must not be empty.
        const Item& front() const { return *begin(); }

    private:
        const std::vector<Item>* m_items;
        WorkOrigin m_origin;
    };

    OriginView arrivals() const { return {m_items, WorkOrigin::arrival}; }
    OriginView backlog() const { return {m_items, WorkOrigin::backlog}; }
    QueueReadiness readiness(const WorkConditions& conditions) const { return conditions.readiness(); }

    const std::vector<Item>& items() const { return m_items; }
    int64_t capacity() const { return m_capacity; }
    int64_t droppedCount() const { return m_droppedCount; }

    friend bool operator==(const WorkQueue&, const WorkQueue&) = default;

private:
    std::vector<Item>::const_iterator nextItem(const WorkConditions& conditions) const;

    std::vector<Item> m_items;
    int64_t m_capacity;
    int64_t m_droppedCount = 0;
};

} // namespace orrinel
