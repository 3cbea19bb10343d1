#pragma once

#include "adapters/vlm/HubFileDigest.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orrinel {

// The model hub's listing of a repository's files at one commit (its tree API's JSON array), reduced to what
// a download is checked against: per path, the file's size and published digest.
struct HubFileListing {
    std::map<std::string, HubFileDigest> files; // by path inside the repository

    // None unless the text is a JSON array. Folders are left out, and so is a file entry whose size or digest
    // is missing or malformed: such a file has no digest to be checked against.
    static std::optional<HubFileListing> fromJson(std::string_view text);
    const HubFileDigest* digest(const std::string& path) const;

    friend bool operator==(const HubFileListing&, const HubFileListing&) = default;
};

} // namespace orrinel
