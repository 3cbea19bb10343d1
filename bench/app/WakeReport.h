#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orrinel::bench {

// The wake-ups of a process at rest, seen from outside through its threads' voluntary context switches.
//
// A thread that sleeps in poll, a futex or a timed wait switches out voluntarily each time it goes back to
// sleep, so the growth of /proc/<pid>/task/<tid>/status "voluntary_ctxt_switches" counts its wake-ups
// whatever woke it: a timer, a timed wait running out, a descriptor, another thread. One periodic duty
// usually wakes a few threads for a few milliseconds (the pump's tick hops from the GUI thread to a lane
// and back), so growth closer together than `burstGap` counts as one wake-up: what costs power is the
// processor leaving its idle state, not the number of hops while it is awake. Sampling every 50 ms cannot
// miss a wake-up (the counters only grow), it only merges those closer than a sample.
struct WakeReport {
    static constexpr std::chrono::milliseconds burstGap{300};

    struct Thread {
        pid_t tid = 0;
        std::string name;
        uint64_t switches = 0;
        // Seconds from the start of the window at which the thread's wake-ups began.
        std::vector<double> wakes;
        // The shortest time between two of its wake-ups; none with fewer than two.
        std::optional<double> shortestPeriod() const;
    };

    double seconds = 0;
    std::vector<Thread> threads;
    // The process's wake-ups: growth on any thread, or a thread started, after burstGap without any.
    std::vector<double> wakes;
    int threadsStarted = 0;
    int threadsEnded = 0;

    double wakesPerMinute() const { return seconds > 0 ? double(wakes.size()) * 60.0 / seconds : 0; }
    uint64_t switches() const;

    // Watches the process for `window`; an empty report when it ends meanwhile.
    static WakeReport sample(pid_t pid, std::chrono::milliseconds window);
};

} // namespace orrinel::bench
