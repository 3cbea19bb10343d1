#include "adapters/system/FSEventsWatcher.h"

#include "adapters/system/SecurityScopedBookmarks.h"
#include "core/engine/FolderRouting.h"
#include "core/engine/PathForms.h"
#include "core/foundation/Log.h"
#include "core/foundation/Text.h"
#include "platform/files/FileStatus.h"
#include "platform/files/PathResolution.h"

#include <mutex>

namespace orrinel {
namespace {

constexpr std::string_view category = "fsevents";

// Lives as long as the stream's termination handler; stopping the watch joins its thread, so no batch is
// being handed over once it returns.
struct StreamHandle {
    std::unique_ptr<platform::InotifyWatch> watch;
    std::mutex once;
    bool done = false;

    void stop() {
        std::lock_guard lock(once);
        if (done) {
            return;
        }
        done = true;
        watch->stop();
    }
};

// The folders with their resolved paths, worked out once per batch rather than once per event.
std::vector<FolderRouting::ResolvedCandidate> routes(const std::vector<FSEventsWatcher::Folder>& folders) {
    std::vector<FolderRouting::ResolvedCandidate> candidates;
    candidates.reserve(folders.size());
    for (const auto& folder : folders) {
        candidates.push_back({folder.id, platform::resolvedPath(folder.path.string()),
                              text::graphemeCount(paths::standardized(folder.path))});
    }
    return candidates;
}

} // namespace

FSEventsWatcher::FSEventsWatcher(std::shared_ptr<const Clock> clock, platform::InotifyWatch::Options options)
    : m_clock(std::move(clock)), m_options(options) {}

void FSEventsWatcher::handleEvents(const std::vector<Folder>& folders, const Clock& clock,
                                   const FileEventStream::Continuation& continuation,
                                   const std::vector<platform::WatchEvent>& batch) {
    const Date at = clock.now();
    const auto candidates = routes(folders);
    for (const auto& event : batch) {
        const auto folderID = FolderRouting::routeResolved(platform::resolvedPath(event.path), candidates);
        if (!folderID) {
            log::debug(category, "unrouted: {}", event.path);
            continue;
        }
        const bool exists = static_cast<bool>(platform::fileStatus(event.path));
        const bool createdOrRenamed =
            (event.flags & (platform::WatchFlag::itemCreated | platform::WatchFlag::itemRenamed)) != 0;
        const FileEventKind kind = !exists            ? FileEventKind::vanished
                                   : createdOrRenamed ? FileEventKind::appeared
                                                      : FileEventKind::changed;
        log::debug(category, "yield kind={} flags={} {}", kind.rawValue(), event.flags, event.path);
        continuation.yield(FileEvent{*folderID, event.path, kind, at, WorkOrigin::arrival});
    }
}

FileEventStream FSEventsWatcher::events(const std::vector<WatchedFolder>& folders) {
    std::vector<Folder> watched;
    for (const auto& folder : folders) {
        if (!folder.isEnabled) {
            continue;
        }
        // Refreshed bookmark data is dropped here: the shell keeps the stored bookmarks up to date itself.
        auto resolved = SecurityScopedBookmarks::resolve(folder.bookmark);
        if (!resolved) {
            continue;
        }
        watched.push_back({folder.id, paths::standardized(resolved->url)});
    }

    auto parts = FileEventStream::make();
    if (watched.empty()) {
        parts.continuation.finish();
        return std::move(parts.stream);
    }
    std::vector<std::string> roots;
    for (const auto& folder : watched) {
        roots.push_back(folder.path.string());
    }
    auto watch = platform::InotifyWatch::start(
        std::move(roots),
        [watched, clock = m_clock, continuation = parts.continuation](
            std::vector<platform::WatchEvent> batch) { handleEvents(watched, *clock, continuation, batch); },
        m_options);
    if (!watch) {
        parts.continuation.finish();
        return std::move(parts.stream);
    }
    auto handle = std::make_shared<StreamHandle>();
    handle->watch = std::move(watch);
    parts.continuation.onTermination([handle] { handle->stop(); });
    return std::move(parts.stream);
}

} // namespace orrinel
