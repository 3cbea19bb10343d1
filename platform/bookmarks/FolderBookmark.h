#pragma once

#include "core/foundation/Expected.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orrinel::platform {

// Reopens a folder the user picked. Linux has no sandbox scope to carry, so a bookmark only remembers where
// the folder was and which folder it was, to notice when it has moved away or been replaced by another one.
//
// Stored form: "ORBM", a version byte, then path, volume id and file id, each as a 32-bit little-endian
// length followed by that many bytes. Paths are kept as bytes; they need not be UTF-8.
struct FolderBookmark {
    static constexpr uint8_t currentVersion = 1;

    std::string path;
    std::string volumeID;
    std::string fileID;

    std::vector<uint8_t> encoded() const;
    // None for anything that is not a complete bookmark of a known version.
    static std::optional<FolderBookmark> decode(const std::vector<uint8_t>& bytes);

    // The bookmark of an existing folder, reached through any symbolic links in `path`; the error's
    // description when there is no such folder.
    static Expected<FolderBookmark, std::string> make(const std::string& path);

    friend bool operator==(const FolderBookmark&, const FolderBookmark&) = default;
};

struct ResolvedFolder {
    std::string path;
    // The folder at the path is not the one bookmarked (it was replaced); the bookmark should be made anew.
    bool isStale = false;

    friend bool operator==(const ResolvedFolder&, const ResolvedFolder&) = default;
};

// Finds the bookmarked folder again: the path must still hold a folder, reached without a symbolic link (a
// path that now passes through one leads elsewhere, and does not resolve). A folder there with another
// identity resolves as stale. The error's description otherwise.
Expected<ResolvedFolder, std::string> resolveFolderBookmark(const std::vector<uint8_t>& bytes);

} // namespace orrinel::platform
