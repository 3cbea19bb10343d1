#pragma once

#include "app/shell/Scheduler.h"

#include <map>
#include <utility>

namespace orrinel {

// A scheduler whose time moves only when a test says so: advance() runs every action that falls due, in the
// order of their due times (equal times in the order they were scheduled), on the calling thread.
class FakeScheduler final : public Scheduler {
public:
    Token schedule(std::chrono::milliseconds delay, std::function<void()> action) override;
    void cancel(Token token) override;

    void advance(std::chrono::milliseconds by);
    std::chrono::milliseconds now() const { return m_now; }
    std::size_t pendingCount() const { return m_pending.size(); }

private:
    // Keyed by due time, then token: the order in which advance() runs them.
    std::map<std::pair<std::chrono::milliseconds, Token>, std::function<void()>> m_pending;
    std::chrono::milliseconds m_now{0};
    Token m_last = 0;
};

} // namespace orrinel
