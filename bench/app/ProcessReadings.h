#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orrinel::bench {

// What /proc tells about another process. Reading it never wakes that process.

// The resident set (VmRSS) in kilobytes; none once the process is gone.
std::optional<uint64_t> residentKilobytes(pid_t pid);
// User and system time of all the process's threads, in clock ticks.
std::optional<uint64_t> cpuTicks(pid_t pid);
// The process's direct children (the content readers it starts).
std::vector<pid_t> childrenOf(pid_t pid);

struct ThreadSwitches {
    std::string name;
    uint64_t voluntary = 0;
};
// Per thread id: a thread switches out voluntarily each time it blocks again after being woken, so counting
// those switches counts its wake-ups.
std::map<pid_t, ThreadSwitches> threadSwitches(pid_t pid);

// Waits until the process has used no more than `quietTicks` of processor time for `quietFor`, at most
// `limit`; gives how long that took, none when it never rested or ended.
std::optional<std::chrono::milliseconds> waitUntilAtRest(pid_t pid, std::chrono::milliseconds quietFor,
                                                         uint64_t quietTicks,
                                                         std::chrono::milliseconds limit);

// The moment the process last woke before staying still (no thread woke) for `quiet`, watched every 2 ms;
// none when it never stays still within `limit` or ends.
std::optional<std::chrono::steady_clock::time_point>
lastWakeBeforeStillness(pid_t pid, std::chrono::milliseconds quiet, std::chrono::milliseconds limit);

} // namespace orrinel::bench
