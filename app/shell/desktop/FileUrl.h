#pragma once

#include <QUrl>

#include <filesystem>

namespace orrinel {

// A file URL percent-encoded from the path's bytes, so that a name that is not UTF-8 still names the same
// file when the desktop opens it (a round trip through a QString would replace those bytes).
QUrl fileUrl(const std::filesystem::path& file);

} // namespace orrinel
