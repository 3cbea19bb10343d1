/*
 * Reaches watched folders in two ways: over SecurityScopedBookmarks, with the body run inside
 * nested start and stop calls, or as a fixed path that resolves the same for every folder, or
 * refuses every one. withAccess in the base class hands its body to runWithAccess, so the body
 * runs on the calling thread and has ended before the call returns.
 */
#include "app/shell/FolderAccess.h"

#include "core/foundation/Uuid.h"

namespace orrinel {
namespace {

// Stops what was started once the body is done, also when it leaves early.
class StopWhenDone {
public:
    StopWhenDone(std::function<void()> stop) : m_stop(std::move(stop)) {}
    ~StopWhenDone() {
        if (m_stop) {
            m_stop();
        }
    }
    // A copy would call m_stop a second time.
    StopWhenDone(const StopWhenDone&) = delete;
    StopWhenDone& operator=(const StopWhenDone&) = delete;

private:
    std::function<void()> m_stop;
};

} // namespace

Expected<FolderAccess::Resolved, FolderAccess::BookmarkError>
LiveFolderAccess::resolve(const WatchedFolder& folder) {
    return SecurityScopedBookmarks::resolve(folder.bookmark);
}

Expected<WatchedFolder, FolderAccess::BookmarkError>
LiveFolderAccess::makeFolder(const std::filesystem::path& url, Date addedAt) {
    return SecurityScopedBookmarks::makeFolder(url, addedAt);
}

void LiveFolderAccess::runWithAccess(const std::vector<std::filesystem::path>& urls,
                                     const std::function<void()>& body) {
    // Recursive on the list, as the accesses nest: the first started is the last stopped.
    const std::function<void(std::size_t)> from = [&](std::size_t index) {
        // All starts have been tried; an empty list comes here at once and runs the body with
        // nothing started.
        if (index == urls.size()) {
            body();
            return;
        }
        const std::filesystem::path& url = urls[index];
        // An empty function marks a failed start, and the destructor skips it. For A and B with B
        // failing: start A, start B, body, stop A.
        StopWhenDone stop(startAccessing(url) ? std::function<void()>([this, &url] { stopAccessing(url); })
                                              : std::function<void()>());
        from(index + 1);
    };
    from(0);
}

bool LiveFolderAccess::startAccessing(const std::filesystem::path&) {
    return true;
}

void LiveFolderAccess::stopAccessing(const std::filesystem::path&) {}

Expected<FolderAccess::Resolved, FolderAccess::BookmarkError>
FixedFolderAccess::resolve(const WatchedFolder&) {
    if (m_refusesEverything) {
        return unexpected(BookmarkError::couldNotResolve(std::string(refusalText)));
    }
    return Resolved{m_url, std::nullopt};
}

Expected<WatchedFolder, FolderAccess::BookmarkError>
FixedFolderAccess::makeFolder(const std::filesystem::path& url, Date addedAt) {
    WatchedFolder folder;
    folder.id = Uuid::random();
    // A path ending in a separator has no filename: /home/Docs/ is trimmed to /home/Docs and named
    // Docs, while displayPath keeps the slash.
    const std::filesystem::path trimmed = url.has_filename() ? url : url.parent_path();
    folder.name = trimmed.filename().string();
    folder.displayPath = url.string();
    folder.isEnabled = true;
    folder.renamesExistingFiles = true;
    folder.addedAt = addedAt;
    return folder;
}

void FixedFolderAccess::runWithAccess(const std::vector<std::filesystem::path>&,
                                      const std::function<void()>& body) {
    body();
}

} // namespace orrinel
