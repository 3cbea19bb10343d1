/*
 * Runs queued jobs one at a time, in order, on a named thread. A job can hand a result back with
 * deliver(), which posts the call to the event loop of the thread m_receiver belongs to. The
 * destructor asks for a stop and waits for the job in hand.
 */
#include "app/shell/WorkLane.h"

#include <pthread.h>

namespace orrinel {

WorkLane::WorkLane(std::string name)
    : m_name(std::move(name)), m_receiver(std::make_unique<QObject>()),
      m_thread([this](std::stop_token stop) { run(std::move(stop)); }) {
    // The kernel keeps at most 15 characters of a thread's name.
    pthread_setname_np(m_thread.native_handle(), m_name.substr(0, 15).c_str());
}

WorkLane::~WorkLane() {
    m_thread.request_stop();
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

bool WorkLane::isIdle() const {
    std::lock_guard lock(m_mutex);
    return m_jobs.empty() && !m_busy;
}

void WorkLane::enqueue(Job job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void WorkLane::deliver(std::function<void()> call) {
    QMetaObject::invokeMethod(m_receiver.get(), std::move(call), Qt::QueuedConnection);
}

void WorkLane::run(std::stop_token stop) {
    while (true) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            // m_busy changes under the lock that guards the queue, so isIdle() cannot see a gap
            // between a job's removal and its end.
            m_busy = false;
            // Jobs still waiting when the lane goes are dropped, not run.
            if (!m_wake.wait(lock, stop, [this] { return !m_jobs.empty(); }) || stop.stop_requested()) {
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_busy = true;
        }
        // Runs unlocked, so a job may itself call enqueue().
        job(stop);
    }
}

} // namespace orrinel
