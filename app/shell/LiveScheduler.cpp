/*
 * Runs each action once after its delay through a single-shot QTimer, kept by token in m_timers
 * until it fires, is cancelled or the scheduler goes.
 */
#include "app/shell/LiveScheduler.h"

#include <QObject>
#include <QTimer>

namespace orrinel {

LiveScheduler::LiveScheduler(QObject* owner) : m_owner(owner) {}

LiveScheduler::~LiveScheduler() {
    for (auto& [token, timer] : m_timers) {
        delete timer.data();
    }
}

Scheduler::Token LiveScheduler::schedule(std::chrono::milliseconds delay, std::function<void()> action) {
    const Token token = ++m_last;
    auto* timer = new QTimer(m_owner.data());
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [this, token, timer, action = std::move(action)] {
        // Forgotten before the action runs, so an action that cancels its own token finds nothing
        // to delete; deleteLater keeps the timer alive until its handler has returned.
        m_timers.erase(token);
        timer->deleteLater();
        action();
    });
    m_timers.emplace(token, timer);
    timer->start(delay);
    return token;
}

void LiveScheduler::cancel(Token token) {
    const auto found = m_timers.find(token);
    if (found == m_timers.end()) {
        return;
    }
    delete found->second.data();
    m_timers.erase(found);
}

} // namespace orrinel
