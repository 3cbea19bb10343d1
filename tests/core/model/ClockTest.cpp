#include "core/model/Clock.h"

#include "core/model/FixedClock.h"
#include "core/model/MutableClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace orrinel {
namespace {

// 2026-07-14T08:00:00Z in seconds since 2001-01-01.
constexpr double july14Eight = 1784016000.0 - Date::unixOffset;

TEST(Clock, ReadsInternetDateTimes) {
    struct Case {
        const char* text;
        double unixSeconds;
    };
    const Case cases[] = {
        {"2026-07-14T08:00:00Z", 1784016000},
        {"2026-07-14T10:00:00+02:00", 1784016000},
        {"2026-07-14T03:30:00-04:30", 1784016000},
        {"2001-01-01T00:00:00Z", Date::unixOffset},
        {"1970-01-01T00:00:00Z", 0},
        {"2024-02-29T23:59:59Z", 1709251199},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto date = Clock::parseInternetDateTime(c.text);
        ASSERT_TRUE(date);
        EXPECT_EQ(date->unixTime(), c.unixSeconds);
    }
}

TEST(Clock, RefusesOtherForms) {
    for (const char* text : {
             "2026-07-14",               // bare date
             "2026-07-14T08:00:00.500Z", // fraction of a second
             "2026-07-14T08:00:00",      // no zone
             "2026-07-14 08:00:00Z",     // no T
             "20260714T080000Z",         // no separators
             "2026-07-14T08:00:00+0200", // offset without colon
             "2026-02-29T08:00:00Z",     // not a leap year
             "2026-13-01T08:00:00Z",     // no such month
             "2026-07-14T24:00:00Z",     // no such hour
             "2026-07-14T08:00:00Zjunk", // trailing text
             "",
         }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Clock::parseInternetDateTime(text));
    }
}

TEST(ClockDeathTest, UnparsableTextStopsTheProgram) {
    EXPECT_DEATH(FixedClock::fromIso8601("2026-07-14"), "internet date-time");
    EXPECT_DEATH(MutableClock("2026-07-14T08:00:00.500Z"), "internet date-time");
}

TEST(FixedClock, NeverMoves) {
    const FixedClock clock = FixedClock::fromIso8601("2026-07-14T08:00:00Z");
    const Date first = clock.now();
    EXPECT_EQ(first.secondsSinceReferenceDate, july14Eight);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(clock.now(), first);
    EXPECT_EQ(FixedClock(Date{42}).now(), Date{42});
}

TEST(MutableClock, AdvancesByWhatIsAdded) {
    MutableClock clock("2026-07-14T08:00:00Z");
    clock.advance(3600);
    EXPECT_EQ(clock.now(), *Clock::parseInternetDateTime("2026-07-14T09:00:00Z"));
    clock.advance(1800);
    clock.advance(0.25);
    EXPECT_EQ(clock.now().secondsSinceReferenceDate, july14Eight + 5400.25);
    clock.advance(-7200.25);
    EXPECT_EQ(clock.now(), *Clock::parseInternetDateTime("2026-07-14T07:30:00Z"));
}

TEST(MutableClock, ConcurrentAdvancesAllCount) {
    MutableClock clock(Date{0});
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                clock.advance(1);
                (void)clock.now();
            }
        });
    }
    threads.clear();
    EXPECT_EQ(clock.now(), Date{4000});
}

} // namespace
} // namespace orrinel
