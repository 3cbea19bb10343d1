#include "app/shell/WatchLoop.h"

#include "core/model/FileEventStream.h"
#include "core/model/FolderWatcher.h"

#include <algorithm>
#include <deque>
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
        m_caughtUp = false;
        m_streamStop.request_stop();
    }
    m_changed.notify_all();
}

void WatchLoop::whenCaughtUp(std::function<void()> caughtUp) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_caughtUp) {
            m_caughtUpWaiters.push_back(std::move(caughtUp));
            return;
        }
    }
    caughtUp();
}

void WatchLoop::reportCaughtUp() {
    std::vector<std::function<void()>> waiters;
    {
        std::lock_guard lock(m_mutex);
        // A newer restart is still to come: its stream's events are not handed on yet.
        if (m_pending) {
            return;
        }
        m_caughtUp = true;
        waiters.swap(m_caughtUpWaiters);
    }
    for (const auto& waiter : waiters) {
        waiter();
    }
}

bool WatchLoop::deliver(const FileEvent& event, const std::stop_token& stop) {
    uint64_t ticket = 0;
    {
        std::lock_guard lock(m_mutex);
        ticket = ++m_delivered;
    }
    m_deliver(event, [this, ticket] {
        {
            std::lock_guard lock(m_mutex);
            m_handled = std::max(m_handled, ticket);
        }
        m_changed.notify_all();
    });
    std::unique_lock lock(m_mutex);
    return m_changed.wait(lock, stop, [this, ticket] { return m_handled >= ticket; });
}

namespace {

// The events the stream holds now, without waiting for more: asked with a token already stopped, next()
// gives what is buffered and returns none instead of waiting.
std::deque<FileEvent> takeAvailable(FileEventStream& stream) {
    std::stop_source now;
    now.request_stop();
    std::deque<FileEvent> taken;
    while (auto event = stream.next(now.get_token())) {
        taken.push_back(std::move(*event));
    }
    return taken;
}

} // namespace

void WatchLoop::run(std::stop_token stop) {
    std::optional<FileEventStream> stream;
    // What the current stream held when it started, still to be handed on.
    std::deque<FileEvent> held;
    while (!stop.stop_requested()) {
        std::optional<std::vector<WatchedFolder>> folders;
        std::stop_token streamToken;
        {
            std::unique_lock lock(m_mutex);
            if (!stream && !m_changed.wait(lock, stop, [this] { return m_pending.has_value(); })) {
                break;
            }
            if (m_pending) {
                folders = std::move(*m_pending);
                m_pending.reset();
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
                held = takeAvailable(*stream);
            }
            if (held.empty()) {
                reportCaughtUp();
            }
            continue;
        }
        if (!held.empty()) {
            const FileEvent event = std::move(held.front());
            held.pop_front();
            if (!deliver(event, stop)) {
                break;
            }
            if (held.empty()) {
                reportCaughtUp();
            }
            continue;
        }
        auto event = stream->next(streamToken);
        if (!event) {
            if (!streamToken.stop_requested()) {
                stream.reset(); // the watcher finished it
            }
            continue;
        }
        if (!deliver(*event, stop)) {
            break;
        }
    }
}

} // namespace orrinel
