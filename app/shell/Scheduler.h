#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace orrinel {

// Runs an action on the GUI thread after a delay, unless it is cancelled first. The shell's timed work (row
// notices that clear themselves, the pump's sleeps) goes through it, so that tests move time instead of
// sleeping.
class Scheduler {
public:
    using Token = uint64_t;

    virtual ~Scheduler() = default;

    // Never returns 0, so that 0 can stand for "nothing scheduled".
    virtual Token schedule(std::chrono::milliseconds delay, std::function<void()> action) = 0;
    // A token that already ran or was cancelled is ignored.
    virtual void cancel(Token token) = 0;
};

} // namespace orrinel
