#include "core/engine/WorkQueue.h"

#include <algorithm>

namespace orrinel {
namespace {

// URLs are one when they are spelled alike, as file URLs compare. (The path type's own equality walks
// components, which made every duplicate test over a full queue cost more than the file's planning.)
bool sameURL(const std::filesystem::path& a, const std::filesystem::path& b) {
    return a.native() == b.native();
}

} // namespace

WorkQueue::EnqueueOutcome WorkQueue::enqueue(Item item) {
    if (contains(item.url)) {
        return {EnqueueOutcome::Case::alreadyQueued, {}};
    }
    const bool hadRoom = static_cast<int64_t>(m_items.size()) < m_capacity;
    m_items.push_back(std::move(item));
    if (hadRoom) {
        return {EnqueueOutcome::Case::queued, {}};
    }
    std::filesystem::path dropped = std::move(m_items.front().url);
    m_items.erase(m_items.begin());
    ++m_droppedCount;
    return {EnqueueOutcome::Case::queuedDroppingOldest, std::move(dropped)};
}

void WorkQueue::putBack(Item item) {
    removeAllWithURL(item.url);
    m_items.insert(m_items.begin(), std::move(item));
}

std::vector<WorkQueue::Item>::const_iterator WorkQueue::nextItem(const WorkConditions& conditions) const {
    if (!conditions.readiness().canRun() || m_items.empty()) {
        return m_items.end();
    }
    const auto arrival = std::find_if(m_items.begin(), m_items.end(),
                                      [](const Item& item) { return item.origin == WorkOrigin::arrival; });
    return arrival != m_items.end() ? arrival : m_items.begin();
}

std::optional<WorkQueue::Item> WorkQueue::next(const WorkConditions& conditions) {
    const auto found = nextItem(conditions);
    if (found == m_items.end()) {
        return std::nullopt;
    }
    const auto it = m_items.begin() + (found - m_items.cbegin());
    Item item = std::move(*it);
    m_items.erase(it);
    return item;
}

const WorkQueue::Item* WorkQueue::peek(const WorkConditions& conditions) const {
    const auto found = nextItem(conditions);
    return found != m_items.end() ? &*found : nullptr;
}

void WorkQueue::removeAllWithURL(const std::filesystem::path& url) {
    std::erase_if(m_items, [&](const Item& item) { return sameURL(item.url, url); });
}

bool WorkQueue::contains(const std::filesystem::path& url) const {
    return std::any_of(m_items.begin(), m_items.end(),
                       [&](const Item& item) { return sameURL(item.url, url); });
}

void WorkQueue::removeAllInFolder(const Uuid& folderID) {
    std::erase_if(m_items, [&](const Item& item) { return item.folderID == folderID; });
}

} // namespace orrinel
