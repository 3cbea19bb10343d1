#pragma once

#include "core/model/FileAttributes.h"
#include "core/naming/NameTemplate.h"
#include "core/naming/SkipReason.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orrinel {

class FileSystem;

// The rules that say whether a file in a watched folder may be renamed at all.
namespace Eligibility {

inline constexpr int64_t sizeLimit = 536870912; // 512 MiB

// Extensions of files that are still being downloaded or written, lower case.
const std::set<std::string, std::less<>>& partialDownloadExtensions();

// True for names of files still being written, and for editors' lock and backup files.
bool isTemporaryName(std::string_view name);

// The first reason, in a fixed order, why the file must be left alone; none when it may be renamed.
// A name that is not valid UTF-8 is unsupported.
// `recentNames` are the names the engine itself gave within the last few minutes.
std::optional<SkipReason> skipReason(const FileAttributes& attributes, const NameTemplate& nameTemplate,
                                     const std::set<std::string>& recentNames);
std::optional<SkipReason> skipReason(const FileAttributes& attributes, const NameTemplate& nameTemplate,
                                     std::span<const std::string_view> recentNames);

// Inside tests on the resolved paths that the file system gives.
bool isInside(const std::filesystem::path& file, const std::filesystem::path& folder,
              const FileSystem& fileSystem);
bool isDirectlyInside(const std::filesystem::path& file, const std::filesystem::path& folder,
                      const FileSystem& fileSystem);

} // namespace Eligibility
} // namespace orrinel
