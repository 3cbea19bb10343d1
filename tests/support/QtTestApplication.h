#pragma once

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace orrinel::testing {

// One QApplication for a widget test program, made before the first test and destroyed after the last one
// (before static destruction, which Qt does not survive). Runs on the offscreen platform that CTest sets.
class QtTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "orrinel-test";
        static char* argv[] = {name, nullptr};
        m_application = std::make_unique<QApplication>(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override { m_application.reset(); }

private:
    std::unique_ptr<QApplication> m_application;
};

// Including this header registers the environment once per test program.
inline ::testing::Environment* const qtTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

} // namespace orrinel::testing
