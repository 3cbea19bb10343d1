#include "platform/visionmodel/VisionModel.h"

#include "tests/support/FakeVisionServer.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace orrinel {
namespace {

using namespace std::chrono_literals;
using testing::FakeVisionServer;
using testing::TemporaryFolder;

TEST(VisionModelFolder, AWholeFolderPassesAndEachFlawIsNamed) {
    TemporaryFolder folder;
    const std::filesystem::path model = folder / "mlx-community--LFM2-VL-450M-8bit";
    testing::writeVisionModelFolder(model);
    const auto whole = inspectVisionModelFolder(model);
    ASSERT_TRUE(whole) << whole.error();
    EXPECT_EQ(whole->modelType, "lfm2-vl");
    EXPECT_EQ(whole->name, "mlx-community--LFM2-VL-450M-8bit");

    struct Case {
        const char* file;
        const char* content; // none: removed
        const char* says;
    };
    const Case flaws[] = {
        {"config.json", nullptr, "lacks \"config.json\""},
        {"config.json", "{\"model_type\":\"llama\"}", "no vision part"},
        {"config.json", "[1]", "not a JSON object"},
        {"model.safetensors", nullptr, "lacks the weights file"},
        {"model.safetensors", "garbage bytes here", "not in the safetensors format"},
        {"model.safetensors.index.json", "{\"weight_map\":{}}", "no weight map"},
        {"model.safetensors.index.json", "{\"weight_map\":{\"a\":\"../x\"}}", "outside the folder"},
        {"tokenizer.json", nullptr, "lacks \"tokenizer.json\""},
        {"tokenizer_config.json", "{", "not a JSON object"},
    };
    for (const Case& c : flaws) {
        SCOPED_TRACE(c.file);
        testing::writeVisionModelFolder(model);
        if (c.content) {
            std::ofstream(model / c.file, std::ios::trunc) << c.content;
        } else {
            std::filesystem::remove(model / c.file);
        }
        const auto inspected = inspectVisionModelFolder(model);
        ASSERT_FALSE(inspected);
        EXPECT_NE(inspected.error().find(c.says), std::string::npos) << inspected.error();
    }
    EXPECT_FALSE(inspectVisionModelFolder(folder / "nowhere"));
}

TEST(VisionModel, LoadingPicksAModelThatSeesAndSaysWhyWhenNoneDoes) {
    TemporaryFolder folder;
    const std::filesystem::path model = folder / "model";
    testing::writeVisionModelFolder(model);

    FakeVisionServer server({"qwen2.5:3b", "nomic-embed-text", "llava:7b", "lfm2-vl-450m"},
                            {"llava:7b", "lfm2-vl-450m"});
    const std::vector<ModelServerCandidate> candidates{{"fake", server.baseUrl()}};
    const auto loaded = loadVisionModel({model, std::nullopt}, candidates);
    ASSERT_TRUE(loaded) << loaded.error().description;
    // The downloaded model's kind is asked first.
    EXPECT_EQ((*loaded)->model(), "lfm2-vl-450m");
    EXPECT_EQ((*loaded)->baseUrl(), server.baseUrl());

    const auto plain = loadVisionModel({std::nullopt, std::nullopt}, candidates);
    ASSERT_TRUE(plain);
    EXPECT_EQ((*plain)->model(), "llava:7b"); // the text model refused the picture

    const auto byName = loadVisionModel({std::nullopt, std::string("qwen2.5:3b")}, candidates);
    ASSERT_FALSE(byName);
    EXPECT_EQ(byName.error().kind, VisionModelError::Kind::noVisionModel);
    EXPECT_NE(byName.error().description.find("image input is not supported"), std::string::npos);

    FakeVisionServer blind({"qwen2.5:3b"}, {});
    const auto none = loadVisionModel({model, std::nullopt}, {{"blind", blind.baseUrl()}});
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().kind, VisionModelError::Kind::noVisionModel);

    std::filesystem::remove(model / "config.json");
    const auto broken = loadVisionModel({model, std::nullopt}, candidates);
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().kind, VisionModelError::Kind::unusableFolder);

    int closedPort = 0;
    {
        testing::LoopbackServer closed;
        closedPort = closed.port();
    }
    const auto nobody = loadVisionModel({std::nullopt, std::nullopt},
                                        {{"gone", "http://127.0.0.1:" + std::to_string(closedPort)}});
    ASSERT_FALSE(nobody);
    EXPECT_EQ(nobody.error().kind, VisionModelError::Kind::noServer);
}

TEST(VisionModel, GenerationStreamsTheTextWithTheSamplingParametersAndStopsWhenAsked) {
    FakeVisionServer server({"llava:7b"}, {"llava:7b"});
    server.answer("  A dog on a beach.\n");
    VisionModelContainer container(server.baseUrl(), "llava:7b", std::nullopt);
    const visionimage::PreparedImage image{"data:image/jpeg;base64,AAAA", 1, 1, true};

    std::string text;
    const auto done = container.perform([&](VisionModelContainer& c) {
        return c.generate("Describe it.", image, SamplingParameters{},
                          [&](std::string_view piece) { text += piece; });
    });
    ASSERT_TRUE(done);
    EXPECT_EQ(text, "  A dog on a beach.\n"); // exactly as generated

    const auto chats = server.chats();
    ASSERT_EQ(chats.size(), 1u);
    const auto body = json::parse(chats[0].body);
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)["model"], "llava:7b");
    EXPECT_EQ((*body)["stream"], true);
    EXPECT_EQ((*body)["max_tokens"], 40);
    EXPECT_EQ((*body)["temperature"], 0.0);
    EXPECT_EQ((*body)["top_p"], 1.0);
    EXPECT_EQ((*body)["top_k"], 0);
    EXPECT_EQ((*body)["min_p"], 0.0);
    EXPECT_EQ((*body)["repeat_penalty"], 1.15);
    EXPECT_EQ((*body)["repeat_last_n"], 20);
    EXPECT_FALSE(body->contains("seed"));
    EXPECT_FALSE(body->contains("presence_penalty"));
    const auto& content = (*body)["messages"][0]["content"];
    EXPECT_EQ(content[0]["text"], "Describe it.");
    EXPECT_EQ(content[1]["image_url"]["url"], "data:image/jpeg;base64,AAAA");

    // A stop while pieces arrive keeps what came, without an error.
    server.answer("one two three four five six", 300ms);
    std::stop_source stop;
    std::string partial;
    std::jthread stopper([&] {
        std::this_thread::sleep_for(450ms);
        stop.request_stop();
    });
    const auto began = std::chrono::steady_clock::now();
    const auto stopped = container.generate(
        "Describe it.", image, SamplingParameters{}, [&](std::string_view piece) { partial += piece; },
        stop.get_token());
    EXPECT_TRUE(stopped);
    EXPECT_LT(std::chrono::steady_clock::now() - began, 1500ms);
    EXPECT_TRUE(partial.starts_with("one")) << partial;
    EXPECT_LT(partial.size(), std::string("one two three four five six").size());
}

} // namespace
} // namespace orrinel
