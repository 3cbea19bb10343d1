#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace orrinel {

// Reads a small value from sysfs on a thread of its own, at once and then at every interval, so that whoever
// asks for it reads the latest answer without touching the disk.
template <class T> class SysfsPoller {
public:
    SysfsPoller(std::function<T()> read, std::chrono::milliseconds interval, T initial)
        : m_read(std::move(read)), m_interval(interval), m_latest(initial),
          m_thread([this](std::stop_token stop) { run(std::move(stop)); }) {}
    ~SysfsPoller() {
        m_thread.request_stop();
        m_thread.join();
    }
    SysfsPoller(const SysfsPoller&) = delete;
    SysfsPoller& operator=(const SysfsPoller&) = delete;

    T latest() const { return m_latest.load(); }
    // How many reads have ended; lets a caller wait for a fresh one.
    unsigned long reads() const { return m_reads.load(); }

private:
    void run(std::stop_token stop) {
        std::mutex mutex;
        std::condition_variable_any wake;
        while (!stop.stop_requested()) {
            m_latest.store(m_read());
            ++m_reads;
            std::unique_lock lock(mutex);
            wake.wait_for(lock, stop, m_interval, [] { return false; });
        }
    }

    const std::function<T()> m_read;
    const std::chrono::milliseconds m_interval;
    std::atomic<T> m_latest;
    std::atomic<unsigned long> m_reads = 0;
    std::jthread m_thread; // last: started once the rest exists
};

} // namespace orrinel
