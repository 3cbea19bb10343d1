#include "adapters/system/SystemClock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace orrinel {
namespace {

TEST(SystemClock, ReadsTheSystemDate) {
    // The precise system clock on both sides: time() reads a coarse clock that can lag a tick behind, which
    // put a read just past a second boundary "after" the time read after it.
    const auto unixNow = [] {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
    const SystemClock clock;
    const double before = unixNow();
    const double read = clock.now().unixTime();
    const double after = unixNow();
    EXPECT_GE(read, before - 0.001);
    EXPECT_LE(read, after + 0.001);
}

} // namespace
} // namespace orrinel
