#include "tests/app/views/support/QtApplication.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace orrinel::testing {

namespace {

// One QApplication for the whole test program, made before the first test and gone after the last.
class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "orrinel-views-test";
        static char* argv[] = {name, nullptr};
        m_application = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_application.reset(); }

private:
    std::unique_ptr<QApplication> m_application;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace

std::filesystem::path screenshotFolder() {
    const auto folder = std::filesystem::path(ORRINEL_BINARY_DIR) / "screenshots" / "views";
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace orrinel::testing
