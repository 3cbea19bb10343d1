/*
 * Rewrites paths into one canonical text and tells whether one resolved path lies under another,
 * all by string work without touching the disk. standardized returns text that passes isStandard
 * as it is; other text is split by components, has its dots folded and is put together by join.
 * The two inside tests compare their arguments as they stand, so both must be resolved beforehand.
 */
#include "core/engine/PathForms.h"

#include <string_view>
#include <vector>

namespace orrinel::paths {
namespace {

std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > start) {
            parts.push_back(path.substr(start, end - start));
        }
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    return parts;
}

std::string join(const std::vector<std::string>& parts, bool absolute) {
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            out.push_back('/');
        }
        out.append(parts[i]);
    }
    return out.empty() ? std::string(".") : out;
}

// Already standardized: no empty, "." or ".." component and no trailing "/", as most paths come.
bool isStandard(std::string_view text) {
    if (text == "/") {
        return true;
    }
    std::size_t start = text.starts_with('/') ? 1 : 0;
    if (start == text.size()) {
        return false;
    }
    // Runs once more when start equals the size, so that a trailing "/" shows up as an empty last
    // part: "/a/" yields "a", then "".
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view part = text.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

} // namespace

std::string standardized(const std::filesystem::path& path) {
    const std::string& text = path.native();
    if (isStandard(text)) {
        return text;
    }
    const bool absolute = !text.empty() && text.front() == '/';
    std::vector<std::string> kept;
    for (auto& part : components(text)) {
        if (part == ".") {
            continue;
        }
        if (part == "..") {
            // With no name left to take back, ".." is dropped in an absolute path and kept in a
            // relative one: "/../x" gives "/x", "a/../../x" gives "../x".
            if (!kept.empty() && kept.back() != "..") {
                kept.pop_back();
            } else if (!absolute) {
                kept.push_back(part);
            }
            continue;
        }
        kept.push_back(std::move(part));
    }
    return join(kept, absolute);
}

bool resolvedPathIsInside(std::string_view resolvedFile, std::string_view resolvedFolder) {
    // Asked for every waiting file at every count, so without building the folder's prefix.
    if (resolvedFolder.empty() || resolvedFolder.back() != '/') {
        // The "/" after the prefix keeps siblings apart: for the folder "/a/b", "/a/bc/x" is
        // refused at its "c". The size test comes first to keep the index in range.
        return resolvedFile.size() > resolvedFolder.size() && resolvedFile.starts_with(resolvedFolder) &&
               resolvedFile[resolvedFolder.size()] == '/';
    }
    return resolvedFile.starts_with(resolvedFolder);
}

bool resolvedPathIsDirectlyInside(const std::string& resolvedFile, const std::string& resolvedFolder) {
    const std::size_t slash = resolvedFile.rfind('/');
    if (slash == std::string::npos) {
        return false;
    }
    // For "/x" the cut would leave an empty parent, so the root is named outright.
    const std::string parent = slash == 0 ? std::string("/") : resolvedFile.substr(0, slash);
    return parent == resolvedFolder;
}

} // namespace orrinel::paths
