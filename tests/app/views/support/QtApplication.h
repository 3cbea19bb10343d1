#pragma once

#include <QPalette>

#include <filesystem>

namespace orrinel::testing {

// Where the view tests leave their screenshots for a person to look at: build/screenshots/views.
std::filesystem::path screenshotFolder();

// A dark theme's colours, to look at the views as a dark desktop shows them.
QPalette darkPalette();

} // namespace orrinel::testing
