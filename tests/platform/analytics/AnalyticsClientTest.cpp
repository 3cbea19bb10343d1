#include "platform/analytics/AnalyticsClient.h"

#include "core/foundation/Json.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace orrinel {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackServer;
namespace fs = std::filesystem;

class AnalyticsClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.post("/v2/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("{}", "application/json");
        });
    }

    AnalyticsConfiguration configuration() const {
        AnalyticsConfiguration c;
        c.appID = "APP-1";
        c.ingestAddress = server.url("/v2/");
        c.stateDirectory = folder;
        c.batchDelay = 100ms;
        return c;
    }
    static json::Value parsed(const LoopbackServer::Recorded& request) {
        auto value = json::parse(request.body);
        EXPECT_TRUE(value) << request.body;
        return value.value_or(json::Value());
    }

    testing::TemporaryFolder temp;
    fs::path folder = temp.path();
    LoopbackServer server;
};

TEST_F(AnalyticsClientTest, WithoutAnAppIdentifierNothingIsConfigured) {
    for (const char* appID : {"", "  \n\t"}) {
        SCOPED_TRACE(appID);
        auto c = configuration();
        c.appID = appID;
        EXPECT_EQ(AnalyticsClient::start(c), nullptr);
    }
    auto plainHttpElsewhere = configuration();
    plainHttpElsewhere.ingestAddress = "http://10.255.255.1/v2/";
    EXPECT_EQ(AnalyticsClient::start(plainHttpElsewhere), nullptr);
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(AnalyticsClientTest, SendsSignalsAsTheyAreNamedInOneBatch) {
    auto client = AnalyticsClient::start(configuration());
    ASSERT_NE(client, nullptr);
    client->send("org.example.app.launched", {});
    client->send("org.example.renamed", {{"kind", "pdf"}, {"basis", "model"}, {"confidence", "high"}});
    const auto requests = server.waitForRequests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/v2/");
    EXPECT_EQ(requests[0].contentType, "application/json; charset=utf-8");
    const json::Value body = parsed(requests[0]);
    ASSERT_TRUE(body.is_array());
    ASSERT_EQ(body.size(), 2u);

    const json::Value& first = body[0];
    EXPECT_EQ(first["appID"], "APP-1");
    EXPECT_EQ(first["type"], "org.example.app.launched");
    EXPECT_EQ(first["payload"], json::Value::object()) << "an empty payload has no parameters";
    EXPECT_EQ(first["isTestMode"], "false");
    EXPECT_FALSE(first.contains("floatValue"));
    EXPECT_EQ(first["clientUser"], client->clientUser());
    EXPECT_EQ(body[1]["sessionID"], first["sessionID"]);

    const json::Value& second = body[1];
    EXPECT_EQ(second["type"], "org.example.renamed");
    EXPECT_EQ(second["payload"], (json::Value{{"kind", "pdf"}, {"basis", "model"}, {"confidence", "high"}}));
}

TEST_F(AnalyticsClientTest, TheUserIdentifierIsStoredOnceAndOnlyItsHashIsSent) {
    std::string sent;
    {
        auto client = AnalyticsClient::start(configuration());
        ASSERT_NE(client, nullptr);
        client->send("org.example.app.launched", {});
        const auto requests = server.waitForRequests(1);
        ASSERT_EQ(requests.size(), 1u);
        sent = parsed(requests[0])[0]["clientUser"];
    }
    std::ifstream in(folder / "analytics-user-id");
    std::string stored;
    in >> stored;
    ASSERT_EQ(stored.size(), 36u);
    EXPECT_EQ(sent, AnalyticsClient::sha256Hex(stored));
    EXPECT_EQ(sent.size(), 64u);
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.body.find(stored), std::string::npos);
    }

    auto again = AnalyticsClient::start(configuration());
    EXPECT_EQ(again->clientUser(), sent) << "the same installation keeps its identifier";

    const fs::path other = folder / "other";
    EXPECT_NE(AnalyticsClient::sha256Hex(AnalyticsClient::installationIdentifier(other)), sent);

    std::ofstream(folder / "analytics-user-id") << "not an identifier";
    EXPECT_NE(AnalyticsClient::installationIdentifier(folder), stored);
    EXPECT_EQ(AnalyticsClient::sha256Hex("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST_F(AnalyticsClientTest, AFolderThatCannotBeWrittenStillGivesAnIdentifier) {
    std::ofstream(folder / "blocked") << "a file, not a folder";
    const std::string first = AnalyticsClient::installationIdentifier(folder / "blocked");
    EXPECT_EQ(first.size(), 36u);
    EXPECT_NE(AnalyticsClient::installationIdentifier(folder / "blocked"), first);
}

TEST_F(AnalyticsClientTest, ARefusedBatchIsDroppedAndLaterSignalsStillGo) {
    LoopbackServer failing;
    int calls = 0;
    failing.post("/v2/", [&calls](const httplib::Request&, httplib::Response& response) {
        response.status = ++calls == 1 ? 500 : 200;
    });
    auto c = configuration();
    c.ingestAddress = failing.url("/v2/");
    auto client = AnalyticsClient::start(c);
    client->send("org.example.first", {});
    ASSERT_EQ(failing.waitForRequests(1).size(), 1u);
    client->send("org.example.second", {});
    const auto requests = failing.waitForRequests(2);
    ASSERT_EQ(requests.size(), 2u);
    const json::Value second = parsed(requests[1]);
    ASSERT_EQ(second.size(), 1u) << "the refused batch is not sent again";
    EXPECT_EQ(second[0]["type"], "org.example.second");
}

TEST_F(AnalyticsClientTest, AHangingServiceNeverBlocksTheCallerNorTheEnd) {
    LoopbackServer hanging;
    hanging.post("/v2/", hanging.hang());
    auto c = configuration();
    c.ingestAddress = hanging.url("/v2/");
    c.queueLimit = 10;
    auto client = AnalyticsClient::start(c);
    client->send("org.example.first", {});
    ASSERT_EQ(hanging.waitForRequests(1).size(), 1u);

    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5000; ++i) {
        client->send("org.example.more", {{"n", std::to_string(i)}});
    }
    client.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

TEST_F(AnalyticsClientTest, AFullQueueKeepsTheNewestSignals) {
    LoopbackServer slow;
    slow.post("/v2/", slow.hang());
    auto c = configuration();
    c.ingestAddress = slow.url("/v2/");
    c.queueLimit = 3;
    c.batchSize = 10;
    auto client = AnalyticsClient::start(c);
    client->send("org.example.first", {});
    ASSERT_EQ(slow.waitForRequests(1).size(), 1u); // the worker now waits on the first batch
    for (int i = 0; i < 6; ++i) {
        client->send("org.example.n" + std::to_string(i), {});
    }
    slow.release();
    const auto requests = slow.waitForRequests(2);
    ASSERT_EQ(requests.size(), 2u);
    const json::Value second = parsed(requests[1]);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[0]["type"], "org.example.n3");
    EXPECT_EQ(second[2]["type"], "org.example.n5");
}

} // namespace
} // namespace orrinel
