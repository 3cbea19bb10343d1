#pragma once

#include "platform/files/FileDescriptor.h"
#include "platform/inotify/WatchEvent.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace orrinel::platform {

// Watches folder trees with inotify and hands changes over in batches on its own thread.
//
// Every folder below a root gets a watch of its own; folders that appear get theirs as they appear. The first
// change after a quiet spell of one latency goes out at once; later ones are gathered until a latency has
// passed since the last batch. Changes are never lost silently: when the kernel's queue overflows, every root
// is swept (its entries reported as created, with `mustScan`), and a folder that cannot get a watch (the
// per-user limit) is logged and swept at once and again at every retry until its watch can be added.
class InotifyWatch {
public:
    using Clock = std::chrono::steady_clock;
    using BatchHandler = std::function<void(std::vector<WatchEvent>)>;

    struct Options {
        std::chrono::milliseconds latency{1000};
        std::chrono::milliseconds retryInterval{30000};
        // At most this many watches for this instance, below the kernel's own limit; lets tests meet the
        // limit.
        std::size_t watchLimit = std::numeric_limits<std::size_t>::max();
    };

    // Watching is running when this returns; none when inotify cannot be set up at all.
    static std::unique_ptr<InotifyWatch> start(std::vector<std::string> roots, BatchHandler handler,
                                               Options options);
    static std::unique_ptr<InotifyWatch> start(std::vector<std::string> roots, BatchHandler handler) {
        return start(std::move(roots), std::move(handler), Options{});
    }

    ~InotifyWatch();
    InotifyWatch(const InotifyWatch&) = delete;
    InotifyWatch& operator=(const InotifyWatch&) = delete;

    // Ends watching and waits for a running batch to finish; later calls do nothing. Safe from any thread but
    // the handler's own.
    void stop();

private:
    InotifyWatch(std::vector<std::string> roots, BatchHandler handler, Options options,
                 FileDescriptor inotifyFd, FileDescriptor wakeFd);

    void run();
    void readEvents();
    void handleOne(int wd, uint32_t mask, const std::string& name);
    void add(const std::string& path, uint32_t flags);
    void watchTree(const std::string& directory);
    void unwatchTree(const std::string& directory);
    bool addWatch(const std::string& directory);
    void sweep(const std::string& directory);
    void overflowed();
    void retryFailed();
    void deliver();

    std::vector<std::string> m_roots;
    BatchHandler m_handler;
    Options m_options;
    FileDescriptor m_inotifyFd;
    FileDescriptor m_wakeFd;
    std::atomic<bool> m_stopped{false};
    std::thread m_thread;

    // Owned by the watching thread alone.
    std::map<int, std::string> m_paths;
    std::map<std::string, int> m_watches;
    std::set<std::string> m_failed;
    std::vector<WatchEvent> m_pending;
    std::map<std::string, std::size_t> m_pendingIndex;
    Clock::time_point m_deadline{};
    Clock::time_point m_lastDelivery{};
    Clock::time_point m_nextRetry{};
};

} // namespace orrinel::platform
