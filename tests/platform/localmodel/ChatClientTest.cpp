#include "platform/localmodel/ChatClient.h"

#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <future>

namespace orrinel {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackServer;
using Case = GenerationError::Case;

ResponseSchema schema() {
    return {"Fields", {{"title", "What it is."}, {"sender", "Who sent it."}}};
}

ChatRequest request() {
    ChatRequest chat;
    chat.model = "m";
    chat.messages = {{"system", "Be brief.", {}}, {"user", "Name this.", {}}};
    chat.schema = schema();
    return chat;
}

std::string completion(const std::string& content) {
    json::OrderedValue message{{"role", "assistant"}, {"content", content}};
    json::OrderedValue body{
        {"choices",
         json::OrderedValue::array({{{"index", 0}, {"message", message}, {"finish_reason", "stop"}}})}};
    return body.dump();
}

TEST(ChatClient, SendsTheMessagesTheSchemaInOrderAndGreedyDecoding) {
    const auto body = json::parse(ChatClient::requestBody(request()));
    ASSERT_TRUE(body);
    const json::Value expected = json::parse(R"({
        "model": "m",
        "messages": [{"role": "system", "content": "Be brief."}, {"role": "user", "content": "Name this."}],
        "temperature": 0,
        "stream": false,
        "response_format": {"type": "json_schema", "json_schema": {"name": "Fields", "strict": true, "schema": {
            "type": "object",
            "properties": {"title": {"type": "string", "description": "What it is."},
                           "sender": {"type": "string", "description": "Who sent it."}},
            "required": ["title", "sender"],
            "additionalProperties": false}}}})")
                                     .value();
    EXPECT_EQ(*body, expected);
    EXPECT_FALSE(body->contains("max_tokens"));
    // Servers build their grammar from the properties as written: the order must survive.
    const std::string text = ChatClient::requestBody(request());
    EXPECT_LT(text.find("\"title\":{"), text.find("\"sender\":{"));
}

TEST(ChatClient, ImagesFollowTheTextOfTheirMessage) {
    ChatRequest chat;
    chat.model = "v";
    chat.messages = {{"user", "Describe.", {"data:image/jpeg;base64,AAAA"}}};
    const auto body = json::parse(ChatClient::requestBody(chat)).value();
    EXPECT_EQ(body["messages"][0]["content"], json::parse(R"([{"type":"text","text":"Describe."},
        {"type":"image_url","image_url":{"url":"data:image/jpeg;base64,AAAA"}}])")
                                                  .value());
    EXPECT_FALSE(body.contains("response_format"));
}

TEST(ChatClient, ReadsTheAnswerAndItsFailures) {
    struct Row {
        const char* name;
        int status;
        std::string body;
        std::optional<std::string> content;
        Case kind;
    };
    const Row rows[] = {
        {"answer", 200, completion(R"({"title":"Invoice","sender":"ACME"})"),
         R"({"title":"Invoice","sender":"ACME"})", Case::other},
        {"refusal", 200,
         R"({"choices":[{"message":{"role":"assistant","content":null,"refusal":"I can't help with that."}}]})",
         std::nullopt, Case::refusal},
        {"content filter", 200,
         R"({"choices":[{"message":{"content":""},"finish_reason":"content_filter"}]})", std::nullopt,
         Case::guardrailViolation},
        {"no choices", 200, R"({"choices":[]})", std::nullopt, Case::decodingFailure},
        {"null content", 200, R"({"choices":[{"message":{"content":null}}]})", std::nullopt,
         Case::decodingFailure},
        {"not json", 200, "<html>", std::nullopt, Case::decodingFailure},
        {"too large", 200, completion(std::string(300 * 1024, 'x')), std::nullopt, Case::decodingFailure},
        {"server error", 500, R"({"error":{"message":"boom"}})", std::nullopt, Case::other},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackServer server;
        server.post("/v1/chat/completions", [&row](const httplib::Request&, httplib::Response& response) {
            response.status = row.status;
            response.set_content(row.body, "application/json");
        });
        const auto answer = ChatClient(server.url()).complete(request());
        if (row.content) {
            ASSERT_TRUE(answer) << answer.error().description;
            EXPECT_EQ(*answer, *row.content);
        } else {
            ASSERT_FALSE(answer);
            EXPECT_EQ(answer.error().kind, row.kind) << answer.error().description;
        }
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0].contentType, "application/json");
    }
}

TEST(ChatClient, NoServerAndStoppingAreNotGenerationErrors) {
    std::string address;
    {
        LoopbackServer closed;
        address = closed.url();
    }
    const auto unreachable = ChatClient(address).complete(request());
    ASSERT_FALSE(unreachable);
    EXPECT_EQ(unreachable.error().kind, Case::serverUnreachable);

    const auto elsewhere = ChatClient("http://10.255.255.1:8080").complete(request());
    ASSERT_FALSE(elsewhere);
    EXPECT_EQ(elsewhere.error().kind, Case::serverUnreachable);

    LoopbackServer hanging;
    hanging.post("/v1/chat/completions", hanging.hang());
    std::stop_source stop;
    auto call = std::async(std::launch::async,
                           [&] { return ChatClient(hanging.url()).complete(request(), stop.get_token()); });
    hanging.waitForRequests(1);
    stop.request_stop();
    ASSERT_EQ(call.wait_for(2s), std::future_status::ready);
    const auto cancelled = call.get();
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error().kind, Case::cancelled);
}

TEST(ChatClient, StructuredAnswersNeedEveryPropertyAsText) {
    const auto good =
        readStructuredAnswer(" {\"sender\":\"ACME\",\"title\":\"Invoice\",\"extra\":1}\n", schema());
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, (std::map<std::string, std::string>{{"title", "Invoice"}, {"sender", "ACME"}}));

    for (const char* answer :
         {R"({"title":"Invoice"})", R"({"title":"Invoice","sender":null})",
          R"({"title":"Invoice","sender":3})", R"(["Invoice","ACME"])", "Invoice by ACME", ""}) {
        SCOPED_TRACE(answer);
        const auto bad = readStructuredAnswer(answer, schema());
        ASSERT_FALSE(bad);
        EXPECT_EQ(bad.error().kind, Case::decodingFailure);
    }
}

TEST(GenerationError, ServerErrorsAsTheFrameworkCasesTheyMean) {
    struct Row {
        const char* server;
        long status;
        const char* body;
        Case kind;
    };
    const Row rows[] = {
        {"llama.cpp context", 400,
         R"({"error":{"code":400,"message":"the request exceeds the available context size, try increasing it","type":"exceed_context_size_error"}})",
         Case::exceededContextWindowSize},
        {"OpenAI context", 400,
         R"({"error":{"message":"This model's maximum context length is 4096 tokens.","type":"invalid_request_error","code":"context_length_exceeded"}})",
         Case::exceededContextWindowSize},
        {"LM Studio context", 400,
         R"({"error":"Trying to keep the first 5000 tokens when context the overflows. However, the model is loaded with context length of only 4096 tokens"})",
         Case::exceededContextWindowSize},
        {"llama.cpp loading", 503,
         R"({"error":{"code":503,"message":"Loading model","type":"unavailable_error"}})",
         Case::assetsUnavailable},
        {"Ollama missing model", 404,
         R"({"error":{"message":"model \"llama3\" not found, try pulling it first","type":"api_error"}})",
         Case::assetsUnavailable},
        {"OpenAI missing model", 400,
         R"({"error":{"message":"The model does not exist","code":"model_not_found"}})",
         Case::assetsUnavailable},
        {"content filter", 400, R"({"error":{"message":"flagged","code":"content_filter"}})",
         Case::guardrailViolation},
        {"rate limit", 429, R"({"error":{"message":"Too many requests"}})", Case::rateLimited},
        {"busy", 503, R"({"error":{"message":"Server busy, all slots taken"}})", Case::concurrentRequests},
        {"schema refused", 400, R"({"error":{"message":"Unsupported response_format type"}})",
         Case::unsupportedGuide},
        {"grammar refused", 400, R"({"error":"failed to parse grammar"})", Case::unsupportedGuide},
        {"other", 500, R"({"error":{"message":"boom"}})", Case::other},
        {"plain text", 502, "Bad Gateway", Case::other},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.server);
        const GenerationError error = classifyServerError(row.status, row.body);
        EXPECT_EQ(error.kind, row.kind);
        EXPECT_NE(error.description.find(std::to_string(row.status)), std::string::npos) << error.description;
    }
}

} // namespace
} // namespace orrinel
