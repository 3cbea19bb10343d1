#include "adapters/extraction/HelperLimits.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orrinel::extraction {
namespace {

struct Case {
    const char* what;
    std::vector<std::string> arguments; // after the program's name
    bool read;
    std::optional<int64_t> cpuSeconds;
    bool serving;
    int next;
};

std::optional<HelperOptions> readFrom(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "helper");
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    return readHelperOptions(static_cast<int>(argv.size()), argv.data(), {"--serve"});
}

// (--memory-bytes is left to the helpers' own runs: it would limit this test's process for good.)
TEST(HelperOptions, ReadsTheLimitsAndFlagsBeforeTheArgumentsAndRefusesAnythingElse) {
    const std::vector<Case> cases{
        {"no options", {"pdf", "a.pdf"}, true, std::nullopt, false, 1},
        {"a processor limit", {"--cpu-seconds", "30", "pdf", "a.pdf"}, true, 30, false, 3},
        {"a flag among limits", {"--cpu-seconds", "7", "--serve"}, true, 7, true, 4},
        {"a file named like an option after the arguments",
         {"pdf", "--cpu-seconds"},
         true,
         std::nullopt,
         false,
         1},
        {"an unknown option", {"--verbose", "1", "pdf", "a.pdf"}, false, std::nullopt, false, 0},
        {"a missing value", {"--cpu-seconds"}, false, std::nullopt, false, 0},
        {"zero", {"--cpu-seconds", "0", "pdf", "a.pdf"}, false, std::nullopt, false, 0},
        {"a negative value", {"--cpu-seconds", "-5", "pdf", "a.pdf"}, false, std::nullopt, false, 0},
        {"not a number", {"--cpu-seconds", "zero", "pdf", "a.pdf"}, false, std::nullopt, false, 0},
        {"a memory limit that is not a number", {"--memory-bytes", "lots"}, false, std::nullopt, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto options = readFrom(c.arguments);
        ASSERT_EQ(options.has_value(), c.read);
        if (!options) {
            continue;
        }
        EXPECT_EQ(options->cpuSeconds, c.cpuSeconds);
        EXPECT_EQ(options->flags.contains("--serve"), c.serving);
        EXPECT_EQ(options->next, c.next);
    }
}

TEST(HelperOptions, AFlagTheHelperDoesNotKnowIsRefused) {
    std::vector<std::string> arguments{"helper", "--serve"};
    std::vector<char*> argv{arguments[0].data(), arguments[1].data()};
    EXPECT_FALSE(readHelperOptions(2, argv.data()));
}

} // namespace
} // namespace orrinel::extraction
