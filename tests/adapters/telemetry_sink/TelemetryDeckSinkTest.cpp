#include "adapters/telemetry_sink/TelemetryDeckSink.h"

#include "core/foundation/Json.h"
#include "core/model/Orrinel.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orrinel {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackServer;
namespace fs = std::filesystem;

class TelemetryDeckSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.post("/v2/",
                    [](const httplib::Request&, httplib::Response& response) { response.status = 200; });
    }
    AnalyticsConfiguration configuration(std::string appID) const {
        AnalyticsConfiguration c = TelemetryDeckSink::configuration(std::move(appID));
        c.ingestAddress = server.url("/v2/");
        c.stateDirectory = folder;
        c.batchDelay = 50ms;
        return c;
    }

    testing::TemporaryFolder temp;
    fs::path folder = temp.path();
    LoopbackServer server;
};

TEST_F(TelemetryDeckSinkTest, SignalsReachTheServiceByTheirOwnNamesAndParameters) {
    const auto sink = TelemetryDeckSink::make(configuration("APP-ID"));
    ASSERT_TRUE(sink);
    sink->send(Signal::appLaunched());
    sink->send(Signal::renamed(FileKind::pdf, NamingBasis::model, ConfidenceBucket::high));
    const auto requests = server.waitForRequests(1);
    ASSERT_EQ(requests.size(), 1u);
    const json::Value body = json::parse(requests[0].body).value();
    ASSERT_EQ(body.size(), 2u);

    EXPECT_EQ(body[0]["type"], Signal::appLaunched().name());
    EXPECT_EQ(body[0]["type"], "org.orrinelproject.app.launched");
    EXPECT_EQ(body[0]["payload"], json::Value::object());
    EXPECT_EQ(body[0]["appID"], "APP-ID");

    const Signal renamed = Signal::renamed(FileKind::pdf, NamingBasis::model, ConfidenceBucket::high);
    EXPECT_EQ(body[1]["type"], renamed.name());
    json::Value expected = json::Value::object();
    for (const auto& [key, value] : renamed.payload()) {
        expected[key] = value;
    }
    EXPECT_EQ(body[1]["payload"], expected);
    for (const json::Value& signal : body) {
        EXPECT_FALSE(signal.contains("floatValue"));
        EXPECT_EQ(signal["clientUser"].get<std::string>().size(), 64u) << "the client's hashed identifier";
    }
}

TEST_F(TelemetryDeckSinkTest, WithoutAnAppIdentifierNoSignalLeavesTheMachine) {
    for (const char* appID : {"", "   "}) {
        SCOPED_TRACE(appID);
        EXPECT_FALSE(TelemetryDeckSink::make(configuration(appID)));
    }
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(TelemetryDeckSinkTest, KeepsTheIdentifierInTheApplicationSupportFolder) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string savedValue = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", "/data/home", 1);
    const AnalyticsConfiguration c = TelemetryDeckSink::configuration("X");
    saved ? ::setenv("XDG_DATA_HOME", savedValue.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(c.stateDirectory, fs::path("/data/home") / Orrinel::bundleIdentifier);
    EXPECT_EQ(c.ingestAddress, "https://nom.telemetrydeck.com/v2/");
    EXPECT_EQ(c.appID, "X");
}

} // namespace
} // namespace orrinel
