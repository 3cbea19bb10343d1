#include "platform/localmodel/ChatClient.h"
#include "platform/localmodel/ModelServerDiscovery.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orrinel {
namespace {

// Against a model server really running on this machine: off unless ORRINEL_TEST_REAL_MODEL_SERVER is "1".
TEST(RealModelServer, AnswersUnderTheSchema) {
    const char* wanted = std::getenv("ORRINEL_TEST_REAL_MODEL_SERVER");
    if (!wanted || std::string_view(wanted) != "1") {
        GTEST_SKIP() << "set ORRINEL_TEST_REAL_MODEL_SERVER=1 with a local model server running";
    }
    const ModelServerStatus server = discoverModelServer(defaultModelServers());
    ASSERT_EQ(server.state, ModelServerStatus::State::ready) << "no ready server at the well-known addresses";

    const ResponseSchema schema{"Answer",
                                {{"city", "The capital city asked for."}, {"country", "Its country."}}};
    ChatRequest request;
    request.model = server.model;
    request.messages = {{"system", "Answer in the requested structure.", {}},
                        {"user", "What is the capital of France?", {}}};
    request.schema = schema;
    const auto answer = ChatClient(server.baseUrl).complete(request);
    ASSERT_TRUE(answer) << answer.error().description;
    const auto fields = readStructuredAnswer(*answer, schema);
    ASSERT_TRUE(fields) << fields.error().description << ": " << *answer;
    EXPECT_NE(fields->at("city").find("Paris"), std::string::npos) << *answer;
}

} // namespace
} // namespace orrinel
