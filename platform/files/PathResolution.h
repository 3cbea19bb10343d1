#pragma once

#include <string>

namespace orrinel::platform {

// The path with "." and ".." folded lexically and every symbolic link in it replaced by its target, as far as
// the path exists on disk; components that do not exist are kept as written. A relative path is taken from
// the current folder. Never fails: a path that cannot be looked at comes back folded only.
std::string resolvedPath(const std::string& path);

} // namespace orrinel::platform
