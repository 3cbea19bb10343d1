#include "platform/inotify/InotifyWatch.h"

#include "core/foundation/Log.h"
#include "platform/files/DirectoryListing.h"
#include "platform/files/FileStatus.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace orrinel::platform {
namespace {

constexpr std::string_view category = "fsevents";

constexpr uint32_t folderMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                                IN_EXCL_UNLINK;

std::string join(const std::string& directory, std::string_view name) {
    return (directory == "/" ? std::string() : directory) + "/" + std::string(name);
}

bool isBelowOrAt(const std::string& path, const std::string& directory) {
    return path == directory ||
           (path.size() > directory.size() && path.compare(0, directory.size(), directory) == 0 &&
            (directory == "/" || path[directory.size()] == '/'));
}

bool isRealDirectory(const std::string& path) {
    auto status = fileStatus(path);
    return status && status->type == EntryType::directory;
}

} // namespace

std::unique_ptr<InotifyWatch> InotifyWatch::start(std::vector<std::string> roots, BatchHandler handler,
                                                  Options options) {
    FileDescriptor inotifyFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!inotifyFd) {
        log::error(category, "inotify unavailable: {}", std::strerror(errno));
        return nullptr;
    }
    FileDescriptor wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!wakeFd) {
        log::error(category, "no wake-up descriptor for the watch: {}", std::strerror(errno));
        return nullptr;
    }
    std::unique_ptr<InotifyWatch> watch(new InotifyWatch(std::move(roots), std::move(handler), options,
                                                         std::move(inotifyFd), std::move(wakeFd)));
    for (const auto& root : watch->m_roots) {
        watch->watchTree(root);
    }
    watch->m_thread = std::thread([raw = watch.get()] { raw->run(); });
    return watch;
}

InotifyWatch::InotifyWatch(std::vector<std::string> roots, BatchHandler handler, Options options,
                           FileDescriptor inotifyFd, FileDescriptor wakeFd)
    : m_roots(std::move(roots)), m_handler(std::move(handler)), m_options(options),
      m_inotifyFd(std::move(inotifyFd)), m_wakeFd(std::move(wakeFd)) {}

InotifyWatch::~InotifyWatch() {
    // The thread is joined before the descriptors it reads close with the members.
    stop();
}

void InotifyWatch::stop() {
    if (m_stopped.exchange(true)) {
        return;
    }
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_wakeFd.get(), &one, sizeof one);
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void InotifyWatch::run() {
    while (!m_stopped.load()) {
        const auto now = Clock::now();
        std::optional<Clock::time_point> wakeAt;
        if (!m_pending.empty()) {
            wakeAt = m_deadline;
        }
        if (!m_failed.empty() && (!wakeAt || m_nextRetry < *wakeAt)) {
            wakeAt = m_nextRetry;
        }
        int timeout = -1;
        if (wakeAt) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*wakeAt - now).count();
            timeout = static_cast<int>(std::clamp<long long>(wait, 0, 60000));
        }
        std::array<pollfd, 2> fds{{{m_inotifyFd.get(), POLLIN, 0}, {m_wakeFd.get(), POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
            log::error(category, "waiting for changes failed: {}", std::strerror(errno));
            return;
        }
        if (fds[1].revents != 0 || m_stopped.load()) {
            return;
        }
        if (fds[0].revents & POLLIN) {
            readEvents();
        }
        if (!m_failed.empty() && Clock::now() >= m_nextRetry) {
            retryFailed();
        }
        if (!m_pending.empty() && Clock::now() >= m_deadline) {
            deliver();
        }
    }
}

void InotifyWatch::readEvents() {
    alignas(inotify_event) std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t length = ::read(m_inotifyFd.get(), buffer.data(), buffer.size());
        if (length <= 0) {
            if (length < 0 && errno == EINTR) {
                continue;
            }
            return;
        }
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
            const std::string name = event->len > 0 ? std::string(event->name) : std::string();
            handleOne(event->wd, event->mask, name);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

void InotifyWatch::handleOne(int wd, uint32_t mask, const std::string& name) {
    if (mask & IN_Q_OVERFLOW) {
        overflowed();
        return;
    }
    const auto known = m_paths.find(wd);
    if (known == m_paths.end()) {
        return;
    }
    const std::string directory = known->second;
    if (mask & IN_IGNORED) {
        m_paths.erase(known);
        if (auto watch = m_watches.find(directory); watch != m_watches.end() && watch->second == wd) {
            m_watches.erase(watch);
        }
        // A root that went away is looked for again at every retry, and swept once it is back.
        if (std::find(m_roots.begin(), m_roots.end(), directory) != m_roots.end()) {
            if (m_failed.empty()) {
                m_nextRetry = Clock::now() + m_options.retryInterval;
            }
            m_failed.insert(directory);
        }
        return;
    }
    if (mask & IN_MOVE_SELF) {
        // A subfolder's move is seen by its parent; a root that moves takes its watch along to a path we do
        // not know.
        if (std::find(m_roots.begin(), m_roots.end(), directory) != m_roots.end()) {
            unwatchTree(directory);
        }
        return;
    }
    if (mask & IN_DELETE_SELF) {
        return;
    }
    const std::string path = name.empty() ? directory : join(directory, name);
    uint32_t flags = (mask & IN_ISDIR) ? WatchFlag::itemIsDirectory : WatchFlag::itemIsFile;
    if (mask & IN_CREATE) {
        flags |= WatchFlag::itemCreated;
    }
    if (mask & IN_DELETE) {
        flags |= WatchFlag::itemRemoved;
    }
    if (mask & (IN_MOVED_FROM | IN_MOVED_TO)) {
        flags |= WatchFlag::itemRenamed;
    }
    if (mask & (IN_MODIFY | IN_CLOSE_WRITE)) {
        flags |= WatchFlag::itemModified;
    }
    if (mask & IN_ATTRIB) {
        flags |= WatchFlag::itemMetadataChanged;
    }
    if (mask & IN_ISDIR) {
        if (mask & (IN_MOVED_FROM | IN_DELETE)) {
            unwatchTree(path);
        }
        if (mask & (IN_CREATE | IN_MOVED_TO)) {
            watchTree(path);
        }
    }
    add(path, flags);
}

void InotifyWatch::add(const std::string& path, uint32_t flags) {
    if (auto found = m_pendingIndex.find(path); found != m_pendingIndex.end()) {
        m_pending[found->second].flags |= flags;
        return;
    }
    if (m_pending.empty()) {
        // No defer: after a quiet spell the batch goes out at once; otherwise one latency after the last
        // batch.
        m_deadline = std::max(Clock::now(), m_lastDelivery + m_options.latency);
    }
    m_pendingIndex.emplace(path, m_pending.size());
    m_pending.push_back({path, flags});
}

bool InotifyWatch::addWatch(const std::string& directory) {
    int wd = -1;
    int failure = ENOSPC;
    if (m_watches.size() < m_options.watchLimit || m_watches.count(directory) != 0) {
        wd = ::inotify_add_watch(m_inotifyFd.get(), directory.c_str(), folderMask);
        failure = errno;
    }
    if (wd < 0) {
        if (failure == ENOENT || failure == ENOTDIR) {
            return false; // gone already; its parent reports that
        }
        if (m_failed.empty()) {
            m_nextRetry = Clock::now() + m_options.retryInterval;
        }
        if (m_failed.insert(directory).second) {
            log::error(category,
                       "cannot watch {}: {}; its files are swept instead until a watch can be added",
                       directory, std::strerror(failure));
        }
        sweep(directory);
        return false;
    }
    if (auto old = m_watches.find(directory); old != m_watches.end() && old->second != wd) {
        m_paths.erase(old->second);
    }
    m_paths[wd] = directory;
    m_watches[directory] = wd;
    m_failed.erase(directory);
    return true;
}

void InotifyWatch::watchTree(const std::string& directory) {
    std::vector<std::string> stack{directory};
    while (!stack.empty()) {
        const std::string current = std::move(stack.back());
        stack.pop_back();
        if (!addWatch(current)) {
            continue;
        }
        auto names = listDirectory(current);
        if (!names) {
            continue;
        }
        for (const auto& name : *names) {
            const std::string child = join(current, name);
            if (isRealDirectory(child)) {
                stack.push_back(child);
            }
        }
    }
}

void InotifyWatch::unwatchTree(const std::string& directory) {
    for (auto watch = m_watches.begin(); watch != m_watches.end();) {
        if (isBelowOrAt(watch->first, directory)) {
            ::inotify_rm_watch(m_inotifyFd.get(), watch->second);
            m_paths.erase(watch->second);
            watch = m_watches.erase(watch);
        } else {
            ++watch;
        }
    }
    for (auto failed = m_failed.begin(); failed != m_failed.end();) {
        const bool isRoot = std::find(m_roots.begin(), m_roots.end(), *failed) != m_roots.end();
        failed = isBelowOrAt(*failed, directory) && !isRoot ? m_failed.erase(failed) : std::next(failed);
    }
    if (std::find(m_roots.begin(), m_roots.end(), directory) != m_roots.end()) {
        if (m_failed.empty()) {
            m_nextRetry = Clock::now() + m_options.retryInterval;
        }
        m_failed.insert(directory);
    }
}

void InotifyWatch::sweep(const std::string& directory) {
    auto names = listDirectory(directory);
    if (!names) {
        return;
    }
    for (const auto& name : *names) {
        const std::string child = join(directory, name);
        const uint32_t kind = isRealDirectory(child) ? WatchFlag::itemIsDirectory : WatchFlag::itemIsFile;
        add(child, WatchFlag::itemCreated | WatchFlag::mustScan | kind);
    }
}

void InotifyWatch::overflowed() {
    log::error(category,
               "the kernel dropped changes (event queue overflow); sweeping {} watched folders again",
               m_roots.size());
    for (const auto& root : m_roots) {
        watchTree(root);
        sweep(root);
    }
}

void InotifyWatch::retryFailed() {
    const std::set<std::string> failed = m_failed;
    for (const auto& directory : failed) {
        const bool isRoot = std::find(m_roots.begin(), m_roots.end(), directory) != m_roots.end();
        if (!isRealDirectory(directory)) {
            if (!isRoot) {
                m_failed.erase(directory); // gone; its parent has reported that
            }
            continue;
        }
        // Still failing: swept again inside addWatch. Watched again: what came meanwhile still has to be
        // seen.
        watchTree(directory);
        if (m_watches.count(directory) != 0) {
            log::notice(category, "watching {} again", directory);
            sweep(directory);
        }
    }
    m_nextRetry = Clock::now() + m_options.retryInterval;
}

void InotifyWatch::deliver() {
    std::vector<WatchEvent> batch = std::move(m_pending);
    m_pending.clear();
    m_pendingIndex.clear();
    m_lastDelivery = Clock::now();
    m_handler(std::move(batch));
}

} // namespace orrinel::platform
