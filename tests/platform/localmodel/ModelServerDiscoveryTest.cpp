#include "platform/localmodel/ModelServerDiscovery.h"

#include "platform/localmodel/ModelServerProbe.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>

namespace orrinel {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackServer;
using State = ModelServerStatus::State;

std::string closedAddress() {
    LoopbackServer closed;
    return closed.url();
}

void answerModels(LoopbackServer& server, int status, std::string body) {
    server.get("/v1/models", [status, body](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        response.set_content(body, "application/json");
    });
}

TEST(ModelServerDiscovery, TheWellKnownAddressesInTheirOrder) {
    const auto& servers = defaultModelServers();
    ASSERT_EQ(servers.size(), 3u);
    EXPECT_EQ(servers[0], (ModelServerCandidate{"llama.cpp", "http://127.0.0.1:8080"}));
    EXPECT_EQ(servers[1], (ModelServerCandidate{"Ollama", "http://127.0.0.1:11434"}));
    EXPECT_EQ(servers[2], (ModelServerCandidate{"LM Studio", "http://127.0.0.1:1234"}));
}

TEST(ModelServerDiscovery, TheFirstServerThatAnswersIsUsed) {
    LoopbackServer second;
    LoopbackServer third;
    answerModels(second, 200, R"({"object":"list","data":[{"id":"qwen2.5:3b","object":"model"}]})");
    answerModels(third, 200, R"({"data":[{"id":"other"}]})");
    const auto found = discoverModelServer({{"a", closedAddress()}, {"b", second.url()}, {"c", third.url()}});
    EXPECT_EQ(found, (ModelServerStatus{State::ready, second.url(), "qwen2.5:3b"}));
    EXPECT_TRUE(third.requests().empty());
}

TEST(ModelServerDiscovery, AServerThatCannotGenerateYetIsLoading) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        State state;
        std::string model;
    };
    const Case cases[] = {
        {"loading", 503, R"({"error":{"code":503,"message":"Loading model","type":"unavailable_error"}})",
         State::loading, ""},
        {"no models", 200, R"({"object":"list","data":[]})", State::loading, ""},
        {"only embeddings", 200, R"({"data":[{"id":"nomic-embed-text"}]})", State::loading, ""},
        {"embedding first", 200, R"({"data":[{"id":"text-embedding-nomic"},{"id":"llama-3.2-3b"}]})",
         State::ready, "llama-3.2-3b"},
        {"odd entries", 200, R"({"data":[7,{"id":""},{"id":"gemma"}]})", State::ready, "gemma"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        answerModels(server, c.status, c.body);
        const auto found = discoverModelServer({{"a", server.url()}});
        EXPECT_EQ(found.state, c.state);
        EXPECT_EQ(found.model, c.model);
        EXPECT_EQ(found.baseUrl, server.url());
    }
}

TEST(ModelServerDiscovery, OtherSoftwareOnAWellKnownPortIsPassedBy) {
    LoopbackServer webApp;
    webApp.get("/v1/models",
               [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
    LoopbackServer notAListing;
    answerModels(notAListing, 200, "<html>hello</html>");
    LoopbackServer model;
    answerModels(model, 200, R"({"data":[{"id":"m"}]})");
    LoopbackServer unauthorised;
    answerModels(unauthorised, 401, R"({"error":"no key"})");
    const auto found = discoverModelServer({{"web app", webApp.url()},
                                            {"html", notAListing.url()},
                                            {"locked", unauthorised.url()},
                                            {"model", model.url()}});
    EXPECT_EQ(found, (ModelServerStatus{State::ready, model.url(), "m"}));
    EXPECT_EQ(discoverModelServer({{"web app", webApp.url()}}).state, State::noServer);
}

TEST(ModelServerDiscovery, NothingListeningIsNoServer) {
    const auto found = discoverModelServer({{"a", closedAddress()}, {"b", closedAddress()}});
    EXPECT_EQ(found, ModelServerStatus{});
    EXPECT_EQ(found.state, State::noServer);
}

TEST(ModelServerProbe, KeepsTheLatestFindingFreshWithoutMakingReadersWait) {
    LoopbackServer server;
    std::atomic<bool> loading{true};
    server.get("/v1/models", [&loading](const httplib::Request&, httplib::Response& response) {
        if (loading) {
            response.status = 503;
            response.set_content(R"({"error":{"message":"Loading model"}})", "application/json");
        } else {
            response.set_content(R"({"data":[{"id":"m"}]})", "application/json");
        }
    });
    ModelServerProbe probe({{"a", server.url()}}, 1h);
    EXPECT_EQ(probe.refreshAndWait(5s).state, State::loading);
    EXPECT_TRUE(probe.hasLooked());
    loading = false;
    // The hour-long interval would not see the change; asking does.
    EXPECT_EQ(probe.refreshAndWait(5s), (ModelServerStatus{State::ready, server.url(), "m"}));
    EXPECT_EQ(probe.latest().state, State::ready);
}

TEST(ModelServerProbe, LooksAgainOnItsOwn) {
    std::string address;
    auto server = std::make_unique<LoopbackServer>();
    answerModels(*server, 200, R"({"data":[{"id":"m"}]})");
    ModelServerProbe probe({{"a", server->url()}}, 50ms);
    EXPECT_EQ(probe.refreshAndWait(5s).state, State::ready);
    server.reset();
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (probe.latest().state != State::noServer && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(probe.latest().state, State::noServer);
}

TEST(ModelServerProbe, BeforeItsFirstLookAServerIsGettingReady) {
    LoopbackServer server;
    server.get("/v1/models", server.hang());
    ModelServerProbe probe({{"a", server.url()}}, 1h);
    server.waitForRequests(1);
    EXPECT_FALSE(probe.hasLooked());
    EXPECT_EQ(probe.latest().state, State::loading);
}

} // namespace
} // namespace orrinel
