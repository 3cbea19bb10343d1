#include "harness/Scenario.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace orrinel {
namespace {

// The dumps were read against the scenario table by hand; a change to one must be read again before it is
// committed. Capture dates become names in the scenarios' own fixed zone: a machine far east of it (UTC+14)
// must change no dump.
TEST(ScenarioDump, EveryScenarioRendersItsCheckedDump) {
    ::setenv("TZ", "Pacific/Kiritimati", 1);
    ::tzset();
    const char* data = std::getenv("ORRINEL_TEST_DATA");
    ASSERT_NE(data, nullptr);
    for (const Scenario::Definition& definition : Scenario::all()) {
        SCOPED_TRACE(definition.name);
        std::ifstream file(std::string(data) + "/scenarios/" + definition.name + ".txt", std::ios::binary);
        ASSERT_TRUE(file) << "no checked dump";
        std::stringstream expected;
        expected << file.rdbuf();
        EXPECT_EQ(definition.render(), expected.str());
    }
}

} // namespace
} // namespace orrinel
