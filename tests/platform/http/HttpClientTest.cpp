#include "platform/http/HttpClient.h"

#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

namespace orrinel {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackServer;

TEST(HttpClient, PostsAndGetsAgainstALoopbackServer) {
    LoopbackServer server;
    server.post("/echo", [](const httplib::Request& request, httplib::Response& response) {
        response.status = 201;
        response.set_content("got " + request.body, "text/plain");
    });
    server.get("/missing",
               [](const httplib::Request&, httplib::Response& response) { response.status = 404; });

    HttpRequest post;
    post.method = HttpRequest::Method::post;
    post.url = server.url("/echo");
    post.headers = {"Content-Type: application/json"};
    post.body = "{\"a\":1}";
    post.loopbackOnly = true;
    const auto answer = performHttp(post);
    ASSERT_TRUE(answer) << answer.error().description;
    EXPECT_EQ(answer->status, 201);
    EXPECT_EQ(answer->body, "got {\"a\":1}");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].contentType, "application/json");

    HttpRequest get;
    get.url = server.url("/missing");
    const auto missing = performHttp(get);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

TEST(HttpClient, RefusesAddressesBeforeAnyConnection) {
    struct Case {
        const char* url;
        bool loopbackOnly;
    };
    // None of these is contacted: the check happens before a socket exists.
    const Case cases[] = {
        {"http://10.255.255.1/v1/models", true},
        {"https://10.255.255.1/v1/models", true},
        {"http://localhost.example/", true},
        {"http://10.255.255.1/ingest", false}, // plain http only to loopback
        {"ftp://127.0.0.1/", false},
        {"file:///etc/passwd", true},
        {"not a url", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        HttpRequest request;
        request.url = c.url;
        request.loopbackOnly = c.loopbackOnly;
        const auto result = performHttp(request);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, HttpFailure::Kind::refusedAddress);
    }
    EXPECT_TRUE(isLoopbackUrl("http://127.0.0.1:8080/v1"));
    EXPECT_TRUE(isLoopbackUrl("http://[::1]:11434/"));
    EXPECT_FALSE(isLoopbackUrl("http://192.168.1.2:8080/"));
}

TEST(HttpClient, NobodyListeningIsCouldNotConnect) {
    int port = 0;
    {
        LoopbackServer closed;
        port = closed.port();
    }
    HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/";
    request.loopbackOnly = true;
    const auto result = performHttp(request);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, HttpFailure::Kind::couldNotConnect);
}

TEST(HttpClient, BoundsTheAnswer) {
    LoopbackServer server;
    server.get("/big", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(5000, 'x'), "text/plain");
    });
    HttpRequest request;
    request.url = server.url("/big");
    request.maxResponseBytes = 4999;
    const auto tooLarge = performHttp(request);
    ASSERT_FALSE(tooLarge);
    EXPECT_EQ(tooLarge.error().kind, HttpFailure::Kind::tooLarge);
    request.maxResponseBytes = 5000;
    EXPECT_TRUE(performHttp(request));
}

TEST(HttpClient, StopAbortsAHangingRequestAtOnce) {
    LoopbackServer server;
    server.get("/hang", server.hang());
    HttpRequest request;
    request.url = server.url("/hang");
    request.idleTimeout = 0ms;
    std::stop_source stop;
    auto call = std::async(std::launch::async, [&] { return performHttp(request, stop.get_token()); });
    server.waitForRequests(1);
    const auto start = std::chrono::steady_clock::now();
    stop.request_stop();
    ASSERT_EQ(call.wait_for(2s), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    const auto result = call.get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, HttpFailure::Kind::cancelled);
}

TEST(HttpClient, IdleTimeoutEndsASilentServer) {
    LoopbackServer server;
    server.get("/hang", server.hang());
    HttpRequest request;
    request.url = server.url("/hang");
    request.idleTimeout = 1s;
    const auto result = performHttp(request);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, HttpFailure::Kind::timedOut);
}

TEST(HttpClient, TheTimeLimitEndsATransferThatKeepsSending) {
    LoopbackServer server;
    // A byte every 50 ms, for as long as the client listens: never idle, never done.
    server.get("/trickle", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(50ms);
            return sink.write("x", 1);
        });
    });
    HttpRequest request;
    request.url = server.url("/trickle");
    request.idleTimeout = 1s;
    request.timeLimit = 400ms;
    const auto start = std::chrono::steady_clock::now();
    const auto result = performHttp(request);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, HttpFailure::Kind::timedOut);
    EXPECT_GE(took, 400ms);
    EXPECT_LT(took, 3s);
}

// A server that never answers "100 Continue" (cpp-httplib's, as llama.cpp's server) must not hold a post with
// a large body until the client gives up waiting for it.
TEST(HttpClient, PostsAskForNoContinueFirst) {
    LoopbackServer server;
    std::string expect = "not asked";
    server.post("/large", [&](const httplib::Request& request, httplib::Response& response) {
        expect = request.get_header_value("Expect");
        response.set_content(std::to_string(request.body.size()), "text/plain");
    });
    HttpRequest request;
    request.method = HttpRequest::Method::post;
    request.url = server.url("/large");
    request.headers = {"Content-Type: application/octet-stream"};
    request.body = std::string(2 << 20, 'a');
    const auto answer = performHttp(request);
    ASSERT_TRUE(answer) << answer.error().description;
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, std::to_string(2 << 20));
    EXPECT_EQ(expect, "");
}

} // namespace
} // namespace orrinel
