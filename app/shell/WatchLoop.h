#pragma once

#include "core/model/FileEvent.h"
#include "core/model/WatchedFolder.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace orrinel {

class FolderWatcher;

// The one consumer of the folder watcher's stream, on a thread of its own. It takes the next event together
// with those already waiting behind it (a burst arrives as one run), hands the run on and waits until the
// receiver says the run was handled completely (its pump included) before it takes the next. Events reach the
// receiver in the order the watcher gave them, each exactly once; what differs from handing them one at a
// time is only that the pump follows the run's last event instead of each one. That is safe: the pump reads
// the engine after every event of the run was handled, and an event changes nothing a pump must see before
// the next event is handled (pumps that run meanwhile from the timer already overlap events the same way).
// A restart ends the old stream before the watcher is asked for the new one; the run in hand is still
// handled to its end first.
//
// The events a stream already holds when it starts (a scripted watcher's whole script) are taken at once and
// handed on first; once they are all handled the loop has caught up, which start-up waits for so that the
// engine sees its sweep, then those events, then the start-up pump. A live stream starts empty, so it has
// caught up as soon as it started.
class WatchLoop {
public:
    // The most events handed on as one run, so that one run never keeps the receiver's lane for long.
    static constexpr std::size_t maxRun = 512;

    // Called on the loop's thread with each run, oldest event first, never empty; `handled` may be called
    // from any thread, once.
    using Deliver = std::function<void(std::vector<FileEvent> events, std::function<void()> handled)>;

    WatchLoop(std::shared_ptr<FolderWatcher> watcher, Deliver deliver);
    // Stops the stream and waits for the thread; a run handed on but not yet handled is given up.
    ~WatchLoop();
    WatchLoop(const WatchLoop&) = delete;
    WatchLoop& operator=(const WatchLoop&) = delete;

    // Watches the given folders from now on; an empty list stops watching.
    void restart(std::vector<WatchedFolder> folders);

    // Calls `caughtUp` once the last restart is in force and every event its stream held at the start has
    // been handed on and handled: at once on the calling thread when that is so already, else on the loop's
    // thread. Given up when the loop ends first.
    void whenCaughtUp(std::function<void()> caughtUp);

    // Calls `watching` once the stream of the last restart is in place, so that a file that appears from then
    // on is announced: a sweep that starts after it misses no file that arrives meanwhile. At once on the
    // calling thread when that is so already, else on the loop's thread. Given up when the loop ends first.
    void whenWatching(std::function<void()> watching);

private:
    void run(std::stop_token stop);
    // Hands the run on and waits until it was handled; false when the loop was stopped meanwhile.
    bool deliver(std::vector<FileEvent> run, const std::stop_token& stop);
    // A point of the last restart that callers wait for: true until a restart, then once the loop reaches it.
    struct Milestone {
        bool reached = true;
        std::vector<std::function<void()>> waiters;
    };
    void whenReached(Milestone& milestone, std::function<void()> then);
    void reach(Milestone& milestone);

    const std::shared_ptr<FolderWatcher> m_watcher;
    const Deliver m_deliver;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::optional<std::vector<WatchedFolder>> m_pending;
    // Ends the wait for the current stream's next event.
    std::stop_source m_streamStop;
    // Counts the events handed on and the ones handled; the loop waits while they differ.
    uint64_t m_delivered = 0;
    uint64_t m_handled = 0;
    // From a restart until the events its stream held at the start were handed on and handled.
    Milestone m_caughtUp;
    // From a restart until its stream is in place.
    Milestone m_watching;
    std::jthread m_thread; // last: started once the rest exists
};

} // namespace orrinel
