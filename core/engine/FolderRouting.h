#pragma once

#include "core/foundation/Uuid.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orrinel {

class FileSystem;

// Maps a file to the one watched folder that contains it.
namespace FolderRouting {

struct Candidate {
    Uuid id;
    std::filesystem::path url;

    friend bool operator==(const Candidate&, const Candidate&) = default;
};

// A candidate with both of its path forms worked out once, when the folder is registered.
struct ResolvedCandidate {
    Uuid id;
    std::string resolved;   // the folder's resolved path, for the inside test
    std::size_t length = 0; // characters of its standardized path, for the tie between folders

    static ResolvedCandidate of(const Candidate& candidate, const FileSystem& fileSystem);

    friend bool operator==(const ResolvedCandidate&, const ResolvedCandidate&) = default;
};

// The containing folder with the longest standardized path; of two equally long ones, the one listed first.
std::optional<Uuid> route(const std::filesystem::path& file, const std::vector<Candidate>& candidates,
                          const FileSystem& fileSystem);
// The same for a file whose resolved path is known, over candidates resolved beforehand.
std::optional<Uuid> routeResolved(std::string_view resolvedFile,
                                  const std::vector<ResolvedCandidate>& candidates);

} // namespace FolderRouting
} // namespace orrinel
