#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace orrinel {

// Time on the continuous clock (CLOCK_BOOTTIME): it keeps counting while the machine sleeps.
std::chrono::nanoseconds continuousNow();

template <class T> struct TimeLimited {
    enum class End { finished, timedOut, cancelled };
    End end = End::finished;
    std::optional<T> value; // when finished
};

// A race between the work and the limit: the work runs on a thread of its own and whichever ends first stops
// the other. The call returns only after the work has ended, so a work that ignores its stop token delays the
// result. Stopping the caller's token ends the race as cancelled.
template <class T, class Work>
TimeLimited<T> withTimeLimit(std::chrono::nanoseconds limit, std::stop_token callerStop, Work&& work) {
    using End = typename TimeLimited<T>::End;
    std::mutex mutex;
    std::condition_variable ended;
    std::optional<T> value;
    const auto deadline = continuousNow() + limit;

    std::jthread worker([&](std::stop_token stop) {
        T result = work(stop);
        {
            std::lock_guard lock(mutex);
            value = std::move(result);
        }
        ended.notify_all();
    });
    std::stop_callback onCallerStop(callerStop, [&] {
        std::lock_guard lock(mutex);
        ended.notify_all();
    });

    End end = End::finished;
    {
        std::unique_lock lock(mutex);
        while (!value) {
            if (callerStop.stop_requested()) {
                end = End::cancelled;
                break;
            }
            const auto remaining = deadline - continuousNow();
            if (remaining <= std::chrono::nanoseconds::zero()) {
                end = End::timedOut;
                break;
            }
            // Waits in slices: the condition variable's clock stops while the machine sleeps, ours does not.
            ended.wait_for(lock,
                           std::min<std::chrono::nanoseconds>(remaining, std::chrono::milliseconds(250)));
        }
    }
    worker.request_stop();
    worker.join();
    if (end != End::finished) {
        return {end, std::nullopt};
    }
    return {End::finished, std::move(value)};
}

} // namespace orrinel
