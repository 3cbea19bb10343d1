/*
 * Turns the text of /proc files into figures about another process and, by sampling them
 * repeatedly, finds when that process came to rest. A reading whose file cannot be opened gives
 * none or an empty container, which is how the two waiting loops notice that the process has gone.
 * One loop judges rest by processor time, the other by the threads' voluntary switch counts. Both
 * compare each sample with a baseline and begin the quiet period again when the sample has moved
 * away from it. No state is kept between calls.
 */
#include "bench/app/ProcessReadings.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

namespace orrinel::bench {
namespace {

// None means the file could not be opened; a file that opens but is empty gives an empty string.
std::optional<std::string> readAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The number after "<key>:" in a status file.
std::optional<uint64_t> statusField(const std::string& status, std::string_view key) {
    const std::string label = std::string(key) + ":";
    std::size_t at = status.find(label);
    // The label must begin a line: "voluntary_ctxt_switches:" also occurs inside
    // "nonvoluntary_ctxt_switches:", so a match in the middle of a line is passed over.
    while (at != std::string::npos && at != 0 && status[at - 1] != '\n') {
        at = status.find(label, at + 1);
    }
    if (at == std::string::npos) {
        return std::nullopt;
    }
    // from_chars skips no white space, so the tab and padding after the colon are stepped over
    // here. It stops at the first non-digit: "VmRSS:   1234 kB" gives 1234.
    std::size_t digits = status.find_first_of("0123456789", at + label.size());
    if (digits == std::string::npos) {
        return std::nullopt;
    }
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(status.data() + digits, status.data() + status.size(), value);
    if (error != std::errc{}) {
        return std::nullopt;
    }
    return value;
}

std::string trimmedLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

} // namespace

// A process that has ended but is not yet reaped still has a status file, though without a VmRSS
// line, so it gives none too.
std::optional<uint64_t> residentKilobytes(pid_t pid) {
    const auto status = readAll(std::filesystem::path("/proc") / std::to_string(pid) / "status");
    return status ? statusField(*status, "VmRSS") : std::nullopt;
}

std::optional<uint64_t> cpuTicks(pid_t pid) {
    const auto stat = readAll(std::filesystem::path("/proc") / std::to_string(pid) / "stat");
    if (!stat) {
        return std::nullopt;
    }
    // The command name in parentheses may hold spaces: count fields from the last ')'. utime and stime are
    // fields 14 and 15, the 12th and 13th after it.
    const std::size_t close = stat->rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    // Skipping the parenthesis and the space after it makes the state letter the first field read,
    // which is field 3 of the line; hence the index starts at 3.
    std::istringstream fields(stat->substr(close + 2));
    std::string field;
    uint64_t total = 0;
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index >= 14) {
            uint64_t value = 0;
            std::from_chars(field.data(), field.data() + field.size(), value);
            total += value;
        }
    }
    return total;
}

// The kernel lists children under the thread that started them, so every task has to be visited.
// With the process gone, the error code leaves the loop without entries and the result is empty.
std::vector<pid_t> childrenOf(pid_t pid) {
    std::vector<pid_t> children;
    std::error_code error;
    const std::filesystem::path tasks = std::filesystem::path("/proc") / std::to_string(pid) / "task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        if (const auto listed = readAll(task.path() / "children")) {
            std::istringstream ids(*listed);
            pid_t child = 0;
            while (ids >> child) {
                children.push_back(child);
            }
        }
    }
    return children;
}

std::map<pid_t, ThreadSwitches> threadSwitches(pid_t pid) {
    std::map<pid_t, ThreadSwitches> threads;
    std::error_code error;
    const std::filesystem::path tasks = std::filesystem::path("/proc") / std::to_string(pid) / "task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        pid_t tid = 0;
        const std::string id = task.path().filename().string();
        std::from_chars(id.data(), id.data() + id.size(), tid);
        const auto status = readAll(task.path() / "status");
        const auto switches = status ? statusField(*status, "voluntary_ctxt_switches") : std::nullopt;
        if (!switches) {
            continue; // ended between the listing and the read
        }
        // The thread may end between the two reads; its count is then kept with an empty name.
        threads[tid] = ThreadSwitches{trimmedLine(readAll(task.path() / "comm").value_or("")), *switches};
    }
    return threads;
}

std::optional<std::chrono::milliseconds> waitUntilAtRest(pid_t pid, std::chrono::milliseconds quietFor,
                                                         uint64_t quietTicks,
                                                         std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    constexpr auto step = std::chrono::milliseconds(100);
    auto quietSince = Clock::now();
    auto ticksThen = cpuTicks(pid);
    while (ticksThen && Clock::now() - started < limit) {
        std::this_thread::sleep_for(step);
        const auto ticksNow = cpuTicks(pid);
        if (!ticksNow) {
            return std::nullopt;
        }
        // The baseline moves only when the allowance is exceeded, so slow use adds up over
        // samples. With quietTicks 3 and one tick used per step, the fourth step sees 4 > 3 and
        // the quiet period starts again.
        if (*ticksNow - *ticksThen > quietTicks) {
            quietSince = Clock::now();
            ticksThen = ticksNow;
        } else if (Clock::now() - quietSince >= quietFor) {
            // The time runs to the start of the quiet period, not to its end: last busy at 1.5 s
            // with quietFor 2 s, the call returns after about 3.5 s and gives about 1500 ms.
            return std::chrono::duration_cast<std::chrono::milliseconds>(quietSince - started);
        }
    }
    return std::nullopt;
}

std::optional<std::chrono::steady_clock::time_point>
lastWakeBeforeStillness(pid_t pid, std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    // Counts as a wake until one is seen, so a process that is still from the beginning gives the
    // time of this call.
    auto lastWake = Clock::now();
    auto seen = threadSwitches(pid);
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        auto now = threadSwitches(pid);
        if (now.empty()) {
            return std::nullopt;
        }
        // The sizes are compared first because std::equal takes its length from `now` alone and
        // would run past a shorter `seen`. Both maps are ordered by thread id, so equal sets of
        // threads line up pair by pair.
        const bool woke = now.size() != seen.size() ||
                          !std::equal(now.begin(), now.end(), seen.begin(), [](const auto& a, const auto& b) {
                              return a.first == b.first && a.second.voluntary == b.second.voluntary;
                          });
        if (woke) {
            lastWake = Clock::now();
            seen = std::move(now);
        } else if (Clock::now() - lastWake >= quiet) {
            return lastWake;
        }
    }
    return std::nullopt;
}

} // namespace orrinel::bench
