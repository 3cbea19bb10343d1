#include "platform/timezone/HostTimeZone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace orrinel::platform {
namespace {

// Sets or clears the process's TZ for one test and puts the old value back.
class TimeZoneVariable {
public:
    explicit TimeZoneVariable(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            m_old = old;
        }
        set(zone);
    }
    ~TimeZoneVariable() { set(m_old ? m_old->c_str() : nullptr); }

    static void set(const char* zone) {
        if (zone) {
            ::setenv("TZ", zone, 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::optional<std::string> m_old;
};

TEST(HostTimeZone, FollowsTheZoneVariableFromCallToCall) {
    const TimeZoneVariable scope("UTC");
    for (const char* zone : {"Europe/Zurich", "America/New_York", "Asia/Tokyo", "UTC"}) {
        SCOPED_TRACE(zone);
        TimeZoneVariable::set(zone);
        EXPECT_EQ(hostTimeZoneId(), zone);
    }
}

TEST(HostTimeZone, WithoutTheVariableNamesTheZoneOfTheSystemLink) {
    std::error_code error;
    const auto target = std::filesystem::read_symlink("/etc/localtime", error);
    const std::string marker = "zoneinfo/";
    const auto at = target.string().rfind(marker);
    if (error || at == std::string::npos) {
        GTEST_SKIP() << "/etc/localtime is not a link into a zoneinfo folder here";
    }
    const TimeZoneVariable scope(nullptr);
    EXPECT_EQ(hostTimeZoneId(), target.string().substr(at + marker.size()));
}

} // namespace
} // namespace orrinel::platform
