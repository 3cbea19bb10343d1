#pragma once

#include "adapters/system/SecurityScopedBookmarks.h"
#include "core/foundation/Date.h"
#include "core/foundation/Expected.h"
#include "core/model/WatchedFolder.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace orrinel {

// The shell's way to folder access: turn a stored folder's bookmark into a folder path, make a watched
// folder from a picked one, and run work while holding access to a list of folders. Resolving reads the
// disk, so the shell calls all three from its serial lane, never from the GUI thread.
class FolderAccess {
public:
    using Resolved = SecurityScopedBookmarks::Resolved;
    using BookmarkError = SecurityScopedBookmarks::BookmarkError;

    virtual ~FolderAccess() = default;

    virtual Expected<Resolved, BookmarkError> resolve(const WatchedFolder& folder) = 0;
    virtual Expected<WatchedFolder, BookmarkError> makeFolder(const std::filesystem::path& url,
                                                              Date addedAt) = 0;

    // Runs the body exactly once while access to every listed folder that could be had is held, and gives
    // back its result.
    template <class Body> auto withAccess(const std::vector<std::filesystem::path>& urls, Body&& body) {
        using Result = std::invoke_result_t<Body&>;
        if constexpr (std::is_void_v<Result>) {
            runWithAccess(urls, [&body] { body(); });
        } else {
            std::optional<Result> result;
            runWithAccess(urls, [&body, &result] { result.emplace(body()); });
            return std::move(*result);
        }
    }

protected:
    virtual void runWithAccess(const std::vector<std::filesystem::path>& urls,
                               const std::function<void()>& body) = 0;
};

// Over the folder bookmarks of the platform layer. Linux has no access scope, so starting and stopping access
// do nothing here; the order in which they happen is kept all the same (starts in list order, stops in
// reverse, a failed start not stopped), and a recording subclass can watch it.
class LiveFolderAccess : public FolderAccess {
public:
    Expected<Resolved, BookmarkError> resolve(const WatchedFolder& folder) override;
    Expected<WatchedFolder, BookmarkError> makeFolder(const std::filesystem::path& url,
                                                      Date addedAt) override;

protected:
    void runWithAccess(const std::vector<std::filesystem::path>& urls,
                       const std::function<void()>& body) override;
    // True when access was started; a failed start is no error and the body runs without it.
    virtual bool startAccessing(const std::filesystem::path& url);
    virtual void stopAccessing(const std::filesystem::path& url);
};

// The UI-test double: stands for one fixed folder, whatever folder it is asked about.
class FixedFolderAccess final : public FolderAccess {
public:
    static constexpr std::string_view refusalText = "UI test mode";

    FixedFolderAccess(std::filesystem::path url, bool refusesEverything)
        : m_url(std::move(url)), m_refusesEverything(refusesEverything) {}

    // The fixed folder with no refreshed bookmark, or, refusing everything, couldNotResolve "UI test mode".
    Expected<Resolved, BookmarkError> resolve(const WatchedFolder& folder) override;
    // A new enabled folder named after the path's last component, with an empty bookmark; never fails.
    Expected<WatchedFolder, BookmarkError> makeFolder(const std::filesystem::path& url,
                                                      Date addedAt) override;

    const std::filesystem::path& url() const { return m_url; }
    bool refusesEverything() const { return m_refusesEverything; }

protected:
    // Runs the body; nothing is started or stopped and refusing is not consulted.
    void runWithAccess(const std::vector<std::filesystem::path>& urls,
                       const std::function<void()>& body) override;

private:
    const std::filesystem::path m_url;
    const bool m_refusesEverything;
};

} // namespace orrinel
