#include "core/engine/FolderRouting.h"

#include "core/engine/PathForms.h"
#include "core/foundation/Text.h"
#include "core/model/FileSystem.h"

namespace orrinel::FolderRouting {

ResolvedCandidate ResolvedCandidate::of(const Candidate& candidate, const FileSystem& fileSystem) {
    // Lengths count what a person sees, not bytes.
    return {candidate.id, fileSystem.resolvedPath(candidate.url),
            text::graphemeCount(paths::standardized(candidate.url))};
}

std::optional<Uuid> route(const std::filesystem::path& file, const std::vector<Candidate>& candidates,
                          const FileSystem& fileSystem) {
    std::vector<ResolvedCandidate> resolved;
    resolved.reserve(candidates.size());
    for (const Candidate& candidate : candidates) {
        resolved.push_back(ResolvedCandidate::of(candidate, fileSystem));
    }
    return routeResolved(fileSystem.resolvedPath(file), resolved);
}

std::optional<Uuid> routeResolved(std::string_view resolvedFile,
                                  const std::vector<ResolvedCandidate>& candidates) {
    const ResolvedCandidate* best = nullptr;
    for (const ResolvedCandidate& candidate : candidates) {
        if (!paths::resolvedPathIsInside(resolvedFile, candidate.resolved)) {
            continue;
        }
        if (!best || candidate.length > best->length) {
            best = &candidate;
        }
    }
    if (!best) {
        return std::nullopt;
    }
    return best->id;
}

} // namespace orrinel::FolderRouting
