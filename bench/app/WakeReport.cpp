/*
 * Samples the voluntary switch counters of a process's threads at a fixed pace and turns their
 * growth into wake-up times, per thread and for the process as a whole. Each sample is compared
 * with the one before; growth soon after earlier growth extends the same wake-up, while growth
 * after a longer pause begins a new one. The figures are gathered in maps by thread id and moved
 * into the report at the end.
 */
#include "bench/app/WakeReport.h"

#include "bench/app/ProcessReadings.h"

#include <algorithm>
#include <map>
#include <thread>

namespace orrinel::bench {

std::optional<double> WakeReport::Thread::shortestPeriod() const {
    std::optional<double> shortest;
    for (std::size_t i = 1; i < wakes.size(); ++i) {
        const double gap = wakes[i] - wakes[i - 1];
        shortest = shortest ? std::min(*shortest, gap) : gap;
    }
    return shortest;
}

uint64_t WakeReport::switches() const {
    uint64_t total = 0;
    for (const Thread& thread : threads) {
        total += thread.switches;
    }
    return total;
}

WakeReport WakeReport::sample(pid_t pid, std::chrono::milliseconds window) {
    using Clock = std::chrono::steady_clock;
    constexpr auto every = std::chrono::milliseconds(50);
    const double gap = std::chrono::duration<double>(burstGap).count();

    WakeReport report;
    std::map<pid_t, Thread> threads;
    std::map<pid_t, double> lastGrowth;
    std::map<pid_t, uint64_t> seen;
    // The first reading is the baseline: switches made before the window are not counted.
    for (const auto& [tid, switches] : threadSwitches(pid)) {
        threads[tid] = Thread{tid, switches.name, 0, {}};
        seen[tid] = switches.voluntary;
    }
    if (seen.empty()) {
        return report;
    }
    std::optional<double> lastProcessGrowth;
    const auto started = Clock::now();
    auto next = started;
    while (Clock::now() - started < window) {
        next += every;
        // Sleeping until a fixed time rather than for a duration keeps the time spent reading
        // /proc from stretching the pace.
        std::this_thread::sleep_until(next);
        const double at = std::chrono::duration<double>(Clock::now() - started).count();
        const auto now = threadSwitches(pid);
        if (now.empty()) {
            return {};
        }
        bool grew = false;
        for (const auto& [tid, switches] : now) {
            const auto known = seen.find(tid);
            uint64_t growth = 0;
            if (known == seen.end()) {
                ++report.threadsStarted;
                threads[tid] = Thread{tid, switches.name, 0, {}};
                growth = switches.voluntary + 1; // being started woke someone
            } else {
                growth = switches.voluntary - known->second;
            }
            seen[tid] = switches.voluntary;
            if (growth == 0) {
                continue;
            }
            grew = true;
            Thread& thread = threads[tid];
            thread.switches += growth;
            const auto last = lastGrowth.find(tid);
            // Measured from the last growth, not from the start of the wake-up: growth at 1.00,
            // 1.25 and 1.50 s is one wake-up at 1.00, and growth at 1.85 s begins another.
            if (last == lastGrowth.end() || at - last->second > gap) {
                thread.wakes.push_back(at);
            }
            lastGrowth[tid] = at;
        }
        // An ended thread leaves `seen`, so it is counted as ended once, but stays in `threads`
        // and thus in the report.
        for (auto known = seen.begin(); known != seen.end();) {
            if (!now.contains(known->first)) {
                ++report.threadsEnded;
                known = seen.erase(known);
            } else {
                ++known;
            }
        }
        if (grew) {
            if (!lastProcessGrowth || at - *lastProcessGrowth > gap) {
                report.wakes.push_back(at);
            }
            lastProcessGrowth = at;
        }
    }
    // The time really watched, since the last sample can end after `window`; the rate per minute
    // divides by it.
    report.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    for (auto& [tid, thread] : threads) {
        report.threads.push_back(std::move(thread));
    }
    return report;
}

} // namespace orrinel::bench
