#include "platform/localmodel/ModelServerProbe.h"

#include "platform/localmodel/ModelServerDiscovery.h"

#include <pthread.h>

namespace orrinel {

ModelServerProbe::ModelServerProbe(std::vector<ModelServerCandidate> candidates,
                                   std::chrono::milliseconds interval)
    : m_candidates(std::move(candidates)), m_interval(interval) {
    m_worker = std::jthread([this](std::stop_token stop) { run(stop); });
    pthread_setname_np(m_worker.native_handle(), threadName);
}

ModelServerProbe::~ModelServerProbe() {
    m_worker.request_stop();
    m_wake.notify_all();
}

ModelServerStatus ModelServerProbe::latest() const {
    std::lock_guard lock(m_mutex);
    return m_latest;
}

bool ModelServerProbe::hasLooked() const {
    std::lock_guard lock(m_mutex);
    return m_looks > 0;
}

void ModelServerProbe::refreshNow() {
    {
        std::lock_guard lock(m_mutex);
        m_refreshRequested = true;
    }
    m_wake.notify_all();
}

ModelServerStatus ModelServerProbe::refreshAndWait(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex);
    // A look already under way may have started before whatever made the caller ask: wait for a fresh one.
    const unsigned long wanted = m_looks + (m_looking ? 2 : 1);
    m_refreshRequested = true;
    m_wake.notify_all();
    m_looked.wait_for(lock, limit, [&] { return m_looks >= wanted; });
    return m_latest;
}

void ModelServerProbe::run(std::stop_token stop) {
    while (!stop.stop_requested()) {
        {
            std::lock_guard lock(m_mutex);
            m_refreshRequested = false;
            m_looking = true;
        }
        ModelServerStatus found = discoverModelServer(m_candidates, std::chrono::milliseconds(2000), stop);
        if (stop.stop_requested()) {
            return;
        }
        std::unique_lock lock(m_mutex);
        m_latest = std::move(found);
        m_looking = false;
        ++m_looks;
        m_looked.notify_all();
        m_wake.wait_for(lock, stop, m_interval, [this] { return m_refreshRequested; });
    }
}

} // namespace orrinel
