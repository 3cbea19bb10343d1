#include "adapters/system/ProcessEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orrinel {
namespace {

TEST(ProcessEnvironment, TheSnapshotHoldsTheVariablesAsTheyAreNow) {
    ASSERT_EQ(setenv("ORRINEL_ENVIRONMENT_TEST", "fr_CH.UTF-8=x", 1), 0);
    ASSERT_EQ(setenv("ORRINEL_ENVIRONMENT_EMPTY", "", 1), 0);
    const auto snapshot = environmentSnapshot();
    // Only the first '=' separates the name.
    EXPECT_EQ(snapshot.at("ORRINEL_ENVIRONMENT_TEST"), "fr_CH.UTF-8=x");
    EXPECT_EQ(snapshot.at("ORRINEL_ENVIRONMENT_EMPTY"), "");
    ASSERT_EQ(unsetenv("ORRINEL_ENVIRONMENT_TEST"), 0);
    EXPECT_FALSE(environmentSnapshot().contains("ORRINEL_ENVIRONMENT_TEST"));
    // A snapshot does not follow later changes.
    EXPECT_TRUE(snapshot.contains("ORRINEL_ENVIRONMENT_TEST"));
    ASSERT_EQ(unsetenv("ORRINEL_ENVIRONMENT_EMPTY"), 0);
}

} // namespace
} // namespace orrinel
