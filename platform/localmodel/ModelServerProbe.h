#pragma once

#include "platform/localmodel/ModelServer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace orrinel {

// Keeps the latest look for a model server fresh on a thread of its own, so that reading it never waits on
// the network: every few seconds, and at once when asked.
class ModelServerProbe {
public:
    // The name its thread carries, as ps and debuggers show it.
    static constexpr const char* threadName = "orrinel-probe";

    explicit ModelServerProbe(std::vector<ModelServerCandidate> candidates = defaultModelServers(),
                              std::chrono::milliseconds interval = std::chrono::seconds(5));
    ~ModelServerProbe();
    ModelServerProbe(const ModelServerProbe&) = delete;
    ModelServerProbe& operator=(const ModelServerProbe&) = delete;

    // The latest finding; until the first look ends, a server that is getting ready.
    ModelServerStatus latest() const;
    // Whether a look has ended since the probe started.
    bool hasLooked() const;
    // Starts a look now instead of at the next interval; does not wait for it.
    void refreshNow();
    // Starts a look and waits for it to end, at most `limit`; gives the latest finding either way.
    ModelServerStatus refreshAndWait(std::chrono::milliseconds limit);

private:
    void run(std::stop_token stop);

    const std::vector<ModelServerCandidate> m_candidates;
    const std::chrono::milliseconds m_interval;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::condition_variable m_looked;
    ModelServerStatus m_latest{ModelServerStatus::State::loading, {}, {}};
    unsigned long m_looks = 0;
    bool m_refreshRequested = false;
    bool m_looking = false;
    std::jthread m_worker;
};

} // namespace orrinel
