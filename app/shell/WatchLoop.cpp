/*
 * Moves file events from a watcher's stream to a receiver on one dedicated thread. restart()
 * leaves the new folders in m_pending and stops the current wait; run() picks them up, replaces
 * the stream, hands on what it already held and then waits for live events. deliver() blocks until
 * the receiver reports a run handled, so at most one run is outstanding. m_mutex guards the
 * pending folders, the stop source, the counters and both milestones, while the stream and the
 * held events belong to the loop's thread alone.
 */
#include "app/shell/WatchLoop.h"

#include "core/model/FileEventStream.h"
#include "core/model/FolderWatcher.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <limits>
#include <pthread.h>

namespace orrinel {

WatchLoop::WatchLoop(std::shared_ptr<FolderWatcher> watcher, Deliver deliver)
    : m_watcher(std::move(watcher)), m_deliver(std::move(deliver)),
      m_thread([this](std::stop_token stop) { run(std::move(stop)); }) {
    pthread_setname_np(m_thread.native_handle(), "orrinel-watch");
}

WatchLoop::~WatchLoop() {
    {
        std::lock_guard lock(m_mutex);
        m_streamStop.request_stop();
    }
    m_thread.request_stop();
    m_changed.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void WatchLoop::restart(std::vector<WatchedFolder> folders) {
    {
        std::lock_guard lock(m_mutex);
        m_pending = std::move(folders);
        // Cleared under the same lock that sets m_pending, so a caller asking after restart()
        // cannot be answered for the old stream. Waiters already listed stay and are called for
        // the new one.
        m_caughtUp.reached = false;
        m_watching.reached = false;
        // Ends a wait inside next(); the notify below wakes the loop when it has no stream and
        // waits on m_changed.
        m_streamStop.request_stop();
    }
    m_changed.notify_all();
}

void WatchLoop::whenCaughtUp(std::function<void()> caughtUp) {
    whenReached(m_caughtUp, std::move(caughtUp));
}

void WatchLoop::whenWatching(std::function<void()> watching) {
    whenReached(m_watching, std::move(watching));
}

void WatchLoop::whenReached(Milestone& milestone, std::function<void()> then) {
    {
        std::lock_guard lock(m_mutex);
        if (!milestone.reached) {
            milestone.waiters.push_back(std::move(then));
            return;
        }
    }
    // Outside the lock, as `then` may call back into this object and m_mutex is not recursive.
    then();
}

void WatchLoop::reach(Milestone& milestone) {
    std::vector<std::function<void()>> waiters;
    {
        std::lock_guard lock(m_mutex);
        // A newer restart is still to come: its stream is not in place, nor its events handed on.
        if (m_pending) {
            return;
        }
        milestone.reached = true;
        waiters.swap(milestone.waiters);
    }
    for (const auto& waiter : waiters) {
        waiter();
    }
}

bool WatchLoop::deliver(std::vector<FileEvent> run, const std::stop_token& stop) {
    uint64_t ticket = 0;
    {
        std::lock_guard lock(m_mutex);
        ticket = ++m_delivered;
    }
    m_deliver(std::move(run), [this, ticket] {
        {
            std::lock_guard lock(m_mutex);
            m_handled = std::max(m_handled, ticket);
        }
        m_changed.notify_all();
    });
    std::unique_lock lock(m_mutex);
    return m_changed.wait(lock, stop, [this, ticket] { return m_handled >= ticket; });
}

void WatchLoop::run(std::stop_token stop) {
    std::optional<FileEventStream> stream;
    // What the current stream held when it started, still to be handed on.
    std::deque<FileEvent> held;
    while (!stop.stop_requested()) {
        std::optional<std::vector<WatchedFolder>> folders;
        std::stop_token streamToken;
        {
            std::unique_lock lock(m_mutex);
            // With a stream in hand this only checks for a restart; without one it sleeps until
            // folders arrive or the loop is stopped.
            if (!stream && !m_changed.wait(lock, stop, [this] { return m_pending.has_value(); })) {
                break;
            }
            if (m_pending) {
                folders = std::move(*m_pending);
                m_pending.reset();
                // A stop source cannot be rearmed once stopped, so each restart gets a fresh one.
                m_streamStop = std::stop_source();
            }
            streamToken = m_streamStop.get_token();
        }
        if (folders) {
            // The old stream ends before the watcher starts the new one.
            stream.reset();
            held.clear();
            if (!folders->empty()) {
                stream.emplace(m_watcher->events(*folders));
                const auto buffered = stream->takeBuffered(std::numeric_limits<std::size_t>::max());
                held.assign(std::make_move_iterator(buffered.begin()),
                            std::make_move_iterator(buffered.end()));
            }
            reach(m_watching);
            if (held.empty()) {
                reach(m_caughtUp);
            }
            continue;
        }
        if (!held.empty()) {
            // 1200 held events go out as runs of 512, 512 and 176, and a restart is looked for
            // between them.
            const auto count = std::min(held.size(), maxRun);
            std::vector<FileEvent> run(
                std::make_move_iterator(held.begin()),
                std::make_move_iterator(held.begin() + static_cast<std::ptrdiff_t>(count)));
            held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(count));
            if (!deliver(std::move(run), stop)) {
                break;
            }
            if (held.empty()) {
                reach(m_caughtUp);
            }
            continue;
        }
        auto event = stream->next(streamToken);
        if (!event) {
            // No event and no stop request means the stream ended; after a stop request the loop
            // goes round for the new folders instead.
            if (!streamToken.stop_requested()) {
                stream.reset(); // the watcher finished it
            }
            continue;
        }
        std::vector<FileEvent> run{std::move(*event)};
        // One event is already in the run, so at most 511 more keep it within 512.
        for (FileEvent& waiting : stream->takeBuffered(maxRun - 1)) {
            run.push_back(std::move(waiting));
        }
        if (!deliver(std::move(run), stop)) {
            break;
        }
    }
}

} // namespace orrinel
