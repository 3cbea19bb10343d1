/*
 * Runs the proposer against a scripted HTTP server on the loopback address and checks both what it
 * sends and what it makes of the answers. A probe first lists the server's models, the proposer
 * takes its availability from that probe, and a chat request follows only if a model is ready.
 * FakeModelServer holds the chat handler behind a mutex, because tests replace it while the server
 * may be answering. The error mapping and the confidence score are also tested directly, through
 * static functions that need no server.
 */
#include "adapters/intelligence/FoundationModelProposer.h"

#include "core/naming/ModelPrompt.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orrinel {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackServer;

// Wraps the content in the envelope of a chat completion. The content is itself JSON in most uses,
// but it travels as a string, so the proposer has to parse twice: first the envelope, then the
// text inside it.
std::string completion(const std::string& content) {
    json::OrderedValue message{{"role", "assistant"}, {"content", content}};
    json::OrderedValue choice{{"index", 0}, {"message", message}, {"finish_reason", "stop"}};
    return json::OrderedValue{{"choices", json::OrderedValue::array({choice})}}.dump();
}

const char* fullAnswer =
    R"({"title":"Rechnung Juli","sender":"Swisscom","subject":"mobile","amount":"79.90","date":"2026-07-14"})";

// The excerpt contains the sender, title words and amount of fullAnswer, so the default answer is
// backed by the document's text.
NamingRequest invoiceRequest() {
    NamingRequest request;
    request.kind = FileKind::pdf;
    request.currentName = "scan.pdf";
    request.templateText = "{sender} {title}";
    request.excerpt = "Swisscom Rechnung Juli 2026 Total CHF 79.90";
    return request;
}

// A model server on 127.0.0.1 that lists one model and answers chats as the test scripts.
class FakeModelServer {
public:
    // The chat route looks up the handler at each request instead of fixing it here, which lets a
    // test change the answer after the server has started. The lock is held for as long as the
    // handler runs, so a call to answer() during a chat waits until that chat is done.
    FakeModelServer() {
        server.get("/v1/models", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(R"({"object":"list","data":[{"id":"fake-model"}]})", "application/json");
        });
        server.post("/v1/chat/completions",
                    [this](const httplib::Request& request, httplib::Response& response) {
                        std::lock_guard lock(mutex);
                        handler(request, response);
                    });
    }
    void answer(int status, std::string body) {
        std::lock_guard lock(mutex);
        // Status and body are captured by value because the handler outlives this call.
        handler = [status, body](const httplib::Request&, httplib::Response& response) {
            response.status = status;
            response.set_content(body, "application/json");
        };
    }
    std::shared_ptr<ModelServerProbe> probe() {
        // Refreshing before the probe is handed out means the model listing is already the
        // server's first request when a proposer starts to use it. Tests that count requests rely
        // on this.
        auto probe =
            std::make_shared<ModelServerProbe>(std::vector<ModelServerCandidate>{{"fake", server.url()}}, 1h);
        probe->refreshAndWait(5s);
        return probe;
    }

    LoopbackServer server;
    std::mutex mutex;
    // Tests that script nothing get a complete, valid answer.
    LoopbackServer::Handler handler = [](const httplib::Request&, httplib::Response& response) {
        response.set_content(completion(fullAnswer), "application/json");
    };
};

// Captures the one chat request of a successful proposal and checks its body field by field.
TEST(FoundationModelProposer, AsksWithTheInstructionsThePromptTheSchemaAndGreedyDecoding) {
    FakeModelServer fake;
    FoundationModelProposer live(fake.probe(), FoundationModelProposer::defaultTimeout);
    // The calls go through the interface, as a caller that knows only NameProposer would make
    // them.
    NameProposer& proposer = live;
    EXPECT_EQ(proposer.availability(), ModelAvailability::available);
    const NamingRequest request = invoiceRequest();
    const auto proposal = proposer.propose(request);
    ASSERT_TRUE(proposal);
    EXPECT_EQ(proposal->basis, NamingBasis::model);

    std::vector<testing::LoopbackServer::Recorded> chats;
    // The server also records the probe's model listing, so the chats are picked out by path
    // before they are counted.
    for (const auto& recorded : fake.server.requests()) {
        if (recorded.path == "/v1/chat/completions") {
            chats.push_back(recorded);
        }
    }
    ASSERT_EQ(chats.size(), 1u);
    const json::Value body = json::parse(chats[0].body).value();
    EXPECT_EQ(body["model"], "fake-model");
    ASSERT_EQ(body["messages"].size(), 2u);
    EXPECT_EQ(body["messages"][0]["role"], "system");
    EXPECT_EQ(body["messages"][0]["content"], std::string(ModelPrompt::instructions()));
    EXPECT_EQ(body["messages"][1]["role"], "user");
    EXPECT_EQ(body["messages"][1]["content"], ModelPrompt::userPrompt(request));
    EXPECT_EQ(body["temperature"], 0);
    EXPECT_FALSE(body.contains("max_tokens"));
    const json::Value& format = body["response_format"];
    EXPECT_EQ(format["type"], "json_schema");
    // The expected schema is dumped and parsed again so that both sides are a json::Value; the
    // order of its properties is checked on the raw text below.
    EXPECT_EQ(format["json_schema"]["schema"],
              json::parse(ProposedFields::generationSchema().toJson().dump()).value());
    // The property order travels as written.
    const std::string& raw = chats[0].body;
    // The search text includes the colon and the start of the property's object. A bare "title"
    // could also match the schema's list of required names, and quotes inside the prompt are
    // escaped in the raw body.
    EXPECT_LT(raw.find("\"title\":{\"type\""), raw.find("\"sender\":{\"type\""));
    EXPECT_LT(raw.find("\"sender\":{\"type\""), raw.find("\"subject\":{\"type\""));
    EXPECT_LT(raw.find("\"subject\":{\"type\""), raw.find("\"amount\":{\"type\""));
    EXPECT_LT(raw.find("\"amount\":{\"type\""), raw.find("\"date\":{\"type\""));
}

TEST(FoundationModelProposer, WithoutAServerTheModelIsOffAndNothingIsAsked) {
    std::string address;
    {
        // The inner scope ends the server before the probe looks for it, which leaves an address
        // of the right form with no server behind it.
        LoopbackServer closed;
        address = closed.url();
    }
    auto probe = std::make_shared<ModelServerProbe>(std::vector<ModelServerCandidate>{{"none", address}}, 1h);
    probe->refreshAndWait(5s);
    FoundationModelProposer proposer(probe, 30s);
    // With no server to reach, the state reported is appleIntelligenceOff, and propose returns
    // that same state inside its error.
    EXPECT_EQ(proposer.availability(), ModelAvailability::appleIntelligenceOff);
    const auto proposal = proposer.propose(invoiceRequest());
    ASSERT_FALSE(proposal);
    EXPECT_EQ(proposal.error(), ProposalError::unavailable(ModelAvailability::appleIntelligenceOff));
}

TEST(FoundationModelProposer, ALoadingServerIsNotReadyAndIsNotAsked) {
    LoopbackServer server;
    // The server is reachable but answers its listing with 503, which has to give notReady and not
    // the state used for an absent server.
    server.get("/v1/models", [](const httplib::Request&, httplib::Response& response) {
        response.status = 503;
        response.set_content(R"({"error":{"code":503,"message":"Loading model","type":"unavailable_error"}})",
                             "application/json");
    });
    auto probe =
        std::make_shared<ModelServerProbe>(std::vector<ModelServerCandidate>{{"s", server.url()}}, 1h);
    probe->refreshAndWait(5s);
    FoundationModelProposer proposer(probe, 30s);
    EXPECT_EQ(proposer.availability(), ModelAvailability::notReady);
    EXPECT_EQ(proposer.propose(invoiceRequest()).error(),
              ProposalError::unavailable(ModelAvailability::notReady));
    // The listing itself is among the recorded requests, so the check is that none of them is a
    // chat, not that there are none.
    for (const auto& recorded : server.requests()) {
        EXPECT_NE(recorded.path, "/v1/chat/completions");
    }
}

// What each answer of the server becomes, through the framework's case it stands for.
TEST(FoundationModelProposer, ServerAnswersMapOntoProposalErrors) {
    struct Row {
        const char* situation;
        int status;
        std::string body;
        ProposalError error;
    };
    // A marker for rows where the wording of the detail is left open. The loop compares a row with
    // it and then asks only for a Malformed reason with some text; other rows must match exactly,
    // detail included.
    const auto malformedAny = ProposalError::malformed("*");
    // The status alone does not decide the error. A 503 that says the model is loading gives
    // notReady, while a 503 for busy slots gives timedOut. A 400 can mean a prompt that is too
    // long, a refusal or a malformed exchange, depending on its body. A 200 can still fail:
    // through a refusal field, a finish_reason of content_filter, or content that does not decode
    // into the five text fields.
    const Row rows[] = {
        {"context too long (llama.cpp)", 400,
         R"({"error":{"code":400,"message":"the request exceeds the available context size","type":"exceed_context_size_error"}})",
         ProposalError::malformed("the prompt exceeded the context window")},
        {"context too long (OpenAI)", 400,
         R"({"error":{"message":"too long","code":"context_length_exceeded"}})",
         ProposalError::malformed("the prompt exceeded the context window")},
        {"model loading", 503,
         R"({"error":{"code":503,"message":"Loading model","type":"unavailable_error"}})",
         ProposalError::unavailable(ModelAvailability::notReady)},
        {"model missing", 404,
         R"({"error":{"message":"model \"fake-model\" not found, try pulling it first"}})",
         ProposalError::unavailable(ModelAvailability::notReady)},
        {"refusal", 200, R"({"choices":[{"message":{"content":null,"refusal":"I can't help with that."}}]})",
         ProposalError::refused()},
        {"content filter", 200,
         R"({"choices":[{"message":{"content":""},"finish_reason":"content_filter"}]})",
         ProposalError::refused()},
        {"guardrail error", 400, R"({"error":{"message":"flagged","code":"content_filter"}})",
         ProposalError::refused()},
        {"rate limited", 429, R"({"error":{"message":"Too many requests"}})", ProposalError::timedOut()},
        {"busy", 503, R"({"error":{"message":"all slots are busy"}})", ProposalError::timedOut()},
        {"schema not supported", 400,
         R"({"error":{"message":"response_format json_schema is not supported"}})", malformedAny},
        {"missing property", 200, completion(R"({"title":"a","sender":"b","subject":"c","amount":"d"})"),
         malformedAny},
        {"property not text", 200,
         completion(R"({"title":"a","sender":"b","subject":"c","amount":79.9,"date":""})"), malformedAny},
        {"not json", 200, completion("Rechnung Juli from Swisscom"), malformedAny},
        {"answer too large", 200, completion(std::string(300 * 1024, 'x')), malformedAny},
        {"server failure", 500, R"({"error":{"message":"boom"}})", malformedAny},
    };
    // One server and one proposer serve all rows, so a failed answer must not change how the next
    // one is read. The new answer has to be set before each propose.
    FakeModelServer fake;
    FoundationModelProposer proposer(fake.probe(), 30s);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.situation);
        fake.answer(row.status, row.body);
        const auto proposal = proposer.propose(invoiceRequest());
        ASSERT_FALSE(proposal);
        if (row.error == malformedAny) {
            // The pointer is asserted before it is used, since get_if gives null when the error
            // holds another reason.
            const auto* malformed = std::get_if<ProposalError::Malformed>(&proposal.error().reason);
            ASSERT_NE(malformed, nullptr);
            EXPECT_FALSE(malformed->detail.empty());
        } else {
            EXPECT_EQ(proposal.error(), row.error);
        }
    }
}

// Calls the mapping directly, which also reaches cases that the server rows do not produce, such
// as an unsupported language. The message "described" has to survive as the detail of the three
// general malformed cases, while a full context window replaces it with a fixed text.
TEST(FoundationModelProposer, TheFrameworkCasesMapAsTheTableSays) {
    using Case = GenerationError::Case;
    struct Row {
        Case kind;
        ProposalError error;
    };
    const Row rows[] = {
        {Case::exceededContextWindowSize, ProposalError::malformed("the prompt exceeded the context window")},
        {Case::assetsUnavailable, ProposalError::unavailable(ModelAvailability::notReady)},
        {Case::guardrailViolation, ProposalError::refused()},
        {Case::refusal, ProposalError::refused()},
        {Case::unsupportedLanguageOrLocale, ProposalError::unavailable(ModelAvailability::notEligible)},
        {Case::rateLimited, ProposalError::timedOut()},
        {Case::concurrentRequests, ProposalError::timedOut()},
        {Case::unsupportedGuide, ProposalError::malformed("described")},
        {Case::decodingFailure, ProposalError::malformed("described")},
        {Case::other, ProposalError::malformed("described")},
        {Case::serverUnreachable, ProposalError::unavailable(ModelAvailability::appleIntelligenceOff)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        EXPECT_EQ(FoundationModelProposer::mapGenerationError({row.kind, "described"}), row.error);
    }
}

// A silent server has to end in timedOut once the proposer's own limit has passed.
TEST(FoundationModelProposer, TheTimeLimitAbortsAServerThatNeverAnswers) {
    FakeModelServer fake;
    auto probe = fake.probe();
    {
        // The handler is set directly because answer() can only script replies that come at once.
        // The probe has already finished, and its listing has a separate route, so only the chat
        // hangs.
        std::lock_guard lock(fake.mutex);
        fake.handler = fake.server.hang();
    }
    FoundationModelProposer proposer(probe, 300ms);
    const auto start = std::chrono::steady_clock::now();
    const auto proposal = proposer.propose(invoiceRequest());
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(proposal);
    EXPECT_EQ(proposal.error(), ProposalError::timedOut());
    // The lower bound shows that the limit was really waited out and that the error did not come
    // from an early failure; the upper one leaves ten times the limit for a slow machine.
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 3s);
    EXPECT_EQ(FoundationModelProposer::defaultTimeout, 30s);
}

TEST(FoundationModelProposer, TheCallersStopEndsTheWaitEarly) {
    FakeModelServer fake;
    auto probe = fake.probe();
    {
        std::lock_guard lock(fake.mutex);
        fake.handler = fake.server.hang();
    }
    FoundationModelProposer proposer(probe, 30s);
    std::stop_source stop;
    // Waiting for the second request makes the stop arrive while the chat is under way. A stop
    // requested sooner could end propose before it had sent anything, and the test would not cover
    // the wait.
    std::thread stopper([&] {
        fake.server.waitForRequests(2); // the probe's listing, then the chat
        stop.request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    const auto proposal = proposer.propose(invoiceRequest(), stop.get_token());
    // The join comes before the assertions: a failed ASSERT returns from the test, and destroying
    // a thread that is still joinable terminates the process.
    stopper.join();
    ASSERT_FALSE(proposal);
    // A stop gives the same error as the time limit, so the elapsed time tells them apart: under 5
    // s, against a limit of 30 s.
    EXPECT_EQ(proposal.error(), ProposalError::timedOut());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

// Scores fields without any server.
TEST(FoundationModelProposer, ConfidenceFollowsGrounding) {
    struct Row {
        const char* title;
        double confidence;
    };
    // The template uses the title alone; the evidence is the excerpt "alpha beta".
    const Row rows[] = {
        {"gamma delta", 0.35}, // grounding 0
        {"alpha gamma", 0.65}, // grounding 0.5
        {"alpha beta", 0.95},  // grounding 1
        {"", 0.35},            // nothing to ground
    };
    NamingRequest request;
    request.kind = FileKind::text;
    request.currentName = "notes.txt";
    request.templateText = "{title}";
    request.excerpt = "alpha beta";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        const RawProposal proposal = FoundationModelProposer::score({row.title, "", "", "", ""}, request);
        EXPECT_NEAR(proposal.confidence, row.confidence, 1e-9);
        EXPECT_EQ(proposal.basis, NamingBasis::model);
    }
    // Fields of nothing but white space count as empty and leave no entry in values, so a caller
    // cannot take a blank for a proposed value.
    const RawProposal empty = FoundationModelProposer::score({" ", "\n", "", "", ""}, request);
    EXPECT_TRUE(empty.values.empty());
    const RawProposal trimmed =
        FoundationModelProposer::score({"  Rechnung Juli\n", "", "", "", ""}, request);
    // White space around a value is removed, and the space inside it stays.
    EXPECT_EQ(trimmed.values.at(NameToken::title), "Rechnung Juli");
}

// Against a model server really running on this machine: off unless ORRINEL_TEST_REAL_MODEL_SERVER is "1".
TEST(FoundationModelProposer, ProposesWithARealLocalServer) {
    const char* wanted = std::getenv("ORRINEL_TEST_REAL_MODEL_SERVER");
    // The null test has to come first, because a string_view cannot be built from a null pointer.
    if (!wanted || std::string_view(wanted) != "1") {
        GTEST_SKIP() << "set ORRINEL_TEST_REAL_MODEL_SERVER=1 with a local model server running";
    }
    // No candidates are passed, so the probe looks in its own default places.
    auto probe = std::make_shared<ModelServerProbe>();
    probe->refreshAndWait(10s);
    FoundationModelProposer proposer(probe, FoundationModelProposer::defaultTimeout);
    ASSERT_EQ(proposer.availability(), ModelAvailability::available);
    const auto proposal = proposer.propose(invoiceRequest());
    ASSERT_TRUE(proposal);
    // The proposed text is not checked, since a real model's wording can vary from run to run.
    EXPECT_EQ(proposal->basis, NamingBasis::model);
}

} // namespace
} // namespace orrinel
