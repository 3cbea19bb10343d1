#pragma once

#include "core/model/FileEvent.h"
#include "core/model/WatchedFolder.h"

#include <condition_variable>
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

// The one consumer of the folder watcher's stream, on a thread of its own. It takes one event, hands it on
// and waits until the receiver says the event was handled completely (its pump included) before it takes the
// next. A restart ends the old stream before the watcher is asked for the new one; the event in hand is still
// handled to its end first.
//
// The events a stream already holds when it starts (a scripted watcher's whole script) are taken at once and
// handed on first; once they are all handled the loop has caught up, which start-up waits for so that the
// engine sees its sweep, then those events, then the start-up pump. A live stream starts empty, so it has
// caught up as soon as it started.
class WatchLoop {
public:
    // Called on the loop's thread with each event; `handled` may be called from any thread, once.
    using Deliver = std::function<void(const FileEvent& event, std::function<void()> handled)>;

    WatchLoop(std::shared_ptr<FolderWatcher> watcher, Deliver deliver);
    // Stops the stream and waits for the thread; an event handed on but not yet handled is given up.
    ~WatchLoop();
    WatchLoop(const WatchLoop&) = delete;
    WatchLoop& operator=(const WatchLoop&) = delete;

    // Watches the given folders from now on; an empty list stops watching.
    void restart(std::vector<WatchedFolder> folders);

    // Calls `caughtUp` once the last restart is in force and every event its stream held at the start has
    // been handed on and handled: at once on the calling thread when that is so already, else on the loop's
    // thread. Given up when the loop ends first.
    void whenCaughtUp(std::function<void()> caughtUp);

private:
    void run(std::stop_token stop);
    // Hands the event on and waits until it was handled; false when the loop was stopped meanwhile.
    bool deliver(const FileEvent& event, const std::stop_token& stop);
    void reportCaughtUp();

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
    // False from a restart until the events its stream held at the start were handled.
    bool m_caughtUp = true;
    std::vector<std::function<void()>> m_caughtUpWaiters;
    std::jthread m_thread; // last: started once the rest exists
};

} // namespace orrinel
