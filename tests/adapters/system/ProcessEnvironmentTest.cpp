#include "adapters/system/ProcessEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orrinel {
namespace {

TEST(ProcessEnvironment, ProcessEnvironmentReadsTheRealVariables) {
    const auto environment = processEnvironment();
    ASSERT_EQ(setenv("ORRINEL_STRINGS_TEST", "fr_CH.UTF-8", 1), 0);
    EXPECT_EQ(environment("ORRINEL_STRINGS_TEST"), "fr_CH.UTF-8");
    ASSERT_EQ(setenv("ORRINEL_STRINGS_TEST", "", 1), 0);
    EXPECT_EQ(environment("ORRINEL_STRINGS_TEST"), "");
    ASSERT_EQ(unsetenv("ORRINEL_STRINGS_TEST"), 0);
    EXPECT_EQ(environment("ORRINEL_STRINGS_TEST"), std::nullopt);
}

} // namespace
} // namespace orrinel
