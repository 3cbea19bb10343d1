#include "app/shell/FakeScheduler.h"

namespace orrinel {

Scheduler::Token FakeScheduler::schedule(std::chrono::milliseconds delay, std::function<void()> action) {
    const Token token = ++m_last;
    m_pending.emplace(std::pair{m_now + delay, token}, std::move(action));
    return token;
}

void FakeScheduler::cancel(Token token) {
    std::erase_if(m_pending, [token](const auto& item) { return item.first.second == token; });
}

void FakeScheduler::advance(std::chrono::milliseconds by) {
    const auto until = m_now + by;
    // An action may schedule or cancel others, so the earliest due one is looked up afresh each time.
    while (!m_pending.empty() && m_pending.begin()->first.first <= until) {
        auto node = m_pending.extract(m_pending.begin());
        m_now = node.key().first;
        node.mapped()();
    }
    m_now = until;
}

} // namespace orrinel
