#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The engine's two forms of a file path. The standardized form keys every per-file record; the resolved form
// (the file system's answer, `FileSystem::resolvedPath`) decides whether a file lies inside a folder.
namespace orrinel::paths {

// "." components removed and each ".." folded with the component before it; no file-system access. Never ends
// in
// "/" except the root itself.
std::string standardized(const std::filesystem::path& path);

// A prefix test on resolved paths, with "/" appended to the folder unless it already ends in one (the folder
// itself is not inside itself).
bool resolvedPathIsInside(std::string_view resolvedFile, std::string_view resolvedFolder);
// True when the resolved folder is the immediate parent of the resolved file.
bool resolvedPathIsDirectlyInside(const std::string& resolvedFile, const std::string& resolvedFolder);

} // namespace orrinel::paths
