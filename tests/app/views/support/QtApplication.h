#pragma once

#include <filesystem>

namespace orrinel::testing {

// Where the view tests leave their screenshots for a person to look at: build/screenshots/views.
std::filesystem::path screenshotFolder();

} // namespace orrinel::testing
