/*
 * Gives the view tests a folder for their screenshots and a dark palette. The two functions share
 * no state, so they can be called in either order and repeatedly.
 */
#include "tests/app/views/support/QtApplication.h"

// Every view test program runs with the one shared QApplication of the widget tests.
#include "tests/support/QtTestApplication.h"

namespace orrinel::testing {

std::filesystem::path screenshotFolder() {
    const auto folder = std::filesystem::path(ORRINEL_BINARY_DIR) / "screenshots" / "views";
    // Succeeds when the folder is already there from an earlier run, and throws
    // std::filesystem::filesystem_error if it cannot be made.
    std::filesystem::create_directories(folder);
    return folder;
}

QPalette darkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(40, 40, 42));
    palette.setColor(QPalette::WindowText, QColor(232, 232, 232));
    palette.setColor(QPalette::Base, QColor(30, 30, 32));
    palette.setColor(QPalette::Text, QColor(232, 232, 232));
    palette.setColor(QPalette::Button, QColor(58, 58, 60));
    palette.setColor(QPalette::ButtonText, QColor(232, 232, 232));
    palette.setColor(QPalette::Highlight, QColor(10, 132, 255));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    // The calls above name no colour group and so set all groups, Disabled included; these three
    // must come after them or they would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
    return palette;
}

} // namespace orrinel::testing
