/*
 * Checks the detector that decides when a file has stopped changing. Each observe call compares
 * size and modification date with the stored sample for that path, restarts the wait if either
 * differs, and reports settled once the interval has passed. The remaining tests cover what is
 * derived from those samples: the time until the next one settles, the list of pending paths, and
 * removal by forget and prune. Time is always passed in, so no test sleeps.
 */
#include "core/engine/Quiescence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orrinel {
namespace {

Date at(double seconds) {
    return Date{seconds};
}

TEST(Quiescence, SettlesAfterTheIntervalUnchanged) {
    struct Step {
        int64_t size;
        double modified;
        double now;
        QuiescenceState expected;
    };
    struct Case {
        const char* name;
        double interval;
        std::vector<Step> steps;
    };
    // The number in settling is the time left. In "size change restarts" the new size at 4 starts
    // a fresh wait of 5, so 1 is left at 8 and the file is settled at 9. In "clock goes back" the
    // look at 8 comes before the first one at 10, so the wait counts from 8 and ends at 13. With a
    // zero interval the first look still only makes the sample, and the second one settles it.
    const Case cases[] = {
        {"unchanged",
         5,
         {{100, 1, 0, QuiescenceState::settling(5)},
          {100, 1, 3, QuiescenceState::settling(2)},
          {100, 1, 5, QuiescenceState::settled()},
          {100, 1, 7, QuiescenceState::settled()}}},
        {"size change restarts",
         5,
         {{100, 1, 0, QuiescenceState::settling(5)},
          {120, 1, 4, QuiescenceState::settling(5)},
          {120, 1, 8, QuiescenceState::settling(1)},
          {120, 1, 9, QuiescenceState::settled()}}},
        {"date change restarts",
         5,
         {{100, 1, 0, QuiescenceState::settling(5)},
          {100, 2, 4, QuiescenceState::settling(5)},
          {100, 2, 6, QuiescenceState::settling(3)}}},
        {"zero interval needs a second look",
         0,
         {{100, 1, 0, QuiescenceState::settling(0)}, {100, 1, 0, QuiescenceState::settled()}}},
        {"clock goes back",
         5,
         {{100, 1, 10, QuiescenceState::settling(5)},
          {100, 1, 8, QuiescenceState::settling(5)},
          {100, 1, 12, QuiescenceState::settling(1)},
          {100, 1, 13, QuiescenceState::settled()}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A detector per case, because samples last between calls and all cases use the same path.
        Quiescence detector(c.interval);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& s = c.steps[i];
            EXPECT_EQ(detector.observe("/in/a.pdf", s.size, at(s.modified), at(s.now)), s.expected);
        }
    }
}

TEST(Quiescence, ClockGoingBackRestartsFromTheEarlierTime) {
    Quiescence detector(5);
    detector.observe("/a", 1, at(0), at(10));
    detector.observe("/a", 1, at(0), at(8));
    // Had the sample kept 10 as its start, the file would have to wait until 15 instead of 13.
    EXPECT_EQ(detector.samples().at("/a").unchangedSince, at(8));
}

TEST(Quiescence, NextSettledIsTheEarliestSampleStillSettling) {
    Quiescence detector(5);
    // Without samples there is nothing to wait for, which is told apart from a wait of zero.
    EXPECT_EQ(detector.secondsUntilNextSettled(at(0)), std::nullopt);
    detector.observe("/a", 1, at(0), at(10));
    detector.observe("/b", 1, at(0), at(12));
    // "/a" settles at 15 and "/b" at 17, so at 11 the nearer one is 4 away. At 16 "/a" is done and
    // "/b" has 1 left.
    EXPECT_EQ(detector.secondsUntilNextSettled(at(11)), 4.0);
    // Settled samples wait for a settle check, not for time.
    EXPECT_EQ(detector.secondsUntilNextSettled(at(16)), 1.0);
    // At 17 "/b" has waited exactly 5. A sample at the end of its interval counts as settled, not
    // as settling with 0 left.
    EXPECT_EQ(detector.secondsUntilNextSettled(at(17)), std::nullopt);
    // A clock that went back waits the whole interval.
    EXPECT_EQ(detector.secondsUntilNextSettled(at(5)), 5.0);
}

// The next settle time is found without walking every sample: it must still be the earliest of those still
// settling, through changes, restarts, forgotten and pruned samples, and in a copy.
TEST(Quiescence, NextSettledFollowsEveryChangeOfTheSamples) {
    Quiescence detector(5);
    // The plain answer to compare against: it visits every sample and keeps the smallest time left
    // above zero. It must stay independent of the detector's own shortcut, or both could be wrong
    // together.
    const auto walked = [](const Quiescence& d, Date now) {
        std::optional<double> earliest;
        for (const auto& [path, sample] : d.samples()) {
            const double remaining =
                d.settleInterval() - std::max(0.0, now.secondsSince(sample.unchangedSince));
            if (remaining > 0 && (!earliest || remaining < *earliest)) {
                earliest = remaining;
            }
        }
        return earliest;
    };
    // Starts lie 0.25 apart, from 0 for "/f0" to 9.75 for "/f39". At 7.1 the samples up to "/f8",
    // which ended at 7.0, are settled and "/f9" is next at 7.25.
    for (int i = 0; i < 40; ++i) {
        detector.observe("/f" + std::to_string(i), 1, at(0), at(i * 0.25));
    }
    struct Step {
        const char* what;
        std::function<void()> change;
        double now;
    };
    // The steps share one detector and build on each other, so their order matters. Forgetting
    // "/f9" makes "/f10" next, at 7.5. Pruning at 8 drops "/f0", restarted at 7.2, and keeps
    // "/f32", which started at 8. At 13.0 "/f32" has just ended, leaving "/f33" with 0.25 to go.
    const std::vector<Step> steps = {
        {"many settled, the rest settling", [] {}, 7.1},
        {"the earliest still settling is forgotten", [&] { detector.forget("/f9"); }, 7.1},
        {"an old sample changes and starts again", [&] { detector.observe("/f0", 2, at(0), at(7.2)); }, 7.3},
        {"the clock went back", [] {}, 1.0},
        {"an unchanged look leaves its time", [&] { detector.observe("/f39", 1, at(0), at(12)); }, 12},
        {"pruned", [&] { detector.prune(at(8)); }, 12.1},
        {"exactly at an interval's end", [] {}, 13.0},
        {"all settled", [] {}, 30},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(detector.secondsUntilNextSettled(at(step.now)), walked(detector, at(step.now)));
        // A copy must bring along whatever the shortcut relies on, so it is asked the same
        // question as the original.
        const Quiescence copy = detector;
        EXPECT_EQ(copy, detector);
        EXPECT_EQ(copy.secondsUntilNextSettled(at(step.now)), walked(detector, at(step.now)));
    }
    EXPECT_EQ(detector.secondsUntilNextSettled(at(30)), std::nullopt);
}

TEST(Quiescence, ForgetPruneAndPendingPaths) {
    Quiescence detector(5);
    EXPECT_TRUE(detector.pendingPaths().empty());
    // Forgetting a path that was never observed does nothing.
    detector.forget("/nothing");
    detector.observe("/b/x.pdf", 1, at(0), at(10));
    detector.observe("/a/y.pdf", 1, at(0), at(9.5));
    detector.observe("/c/\u00e9.pdf", 1, at(0), at(20));
    // The paths come back in path order, not in the order observed: "/a/y.pdf" was seen second.
    EXPECT_EQ(detector.pendingPaths(), (std::vector<std::string>{"/a/y.pdf", "/b/x.pdf", "/c/\u00e9.pdf"}));
    // Drops samples whose unchanged time began before 10. "/a/y.pdf" at 9.5 goes, while "/b/x.pdf"
    // at exactly 10 stays.
    detector.prune(at(10));
    EXPECT_EQ(detector.pendingPaths(), (std::vector<std::string>{"/b/x.pdf", "/c/\u00e9.pdf"}));
    detector.forget("/b/x.pdf");
    EXPECT_EQ(detector.pendingPaths(), (std::vector<std::string>{"/c/\u00e9.pdf"}));
    // A forgotten path starts over.
    EXPECT_EQ(detector.observe("/b/x.pdf", 1, at(0), at(30)), QuiescenceState::settling(5));
}

} // namespace
} // namespace orrinel
