#include "app/shell/WatchLoop.h"

#include "core/model/FileEventStream.h"
#include "core/model/FolderWatcher.h"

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
        m_streamStop.request_stop();
    }
    m_changed.notify_all();
}

void WatchLoop::run(std::stop_token stop) {
    std::optional<FileEventStream> stream;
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
            if (!folders->empty()) {
                stream.emplace(m_watcher->events(*folders));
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
        std::vector<FileEvent> run{std::move(*event)};
        for (FileEvent& waiting : stream->takeBuffered(maxRun - 1)) {
            run.push_back(std::move(waiting));
        }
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
        m_changed.wait(lock, stop, [this, ticket] { return m_handled >= ticket; });
    }
}

} // namespace orrinel
