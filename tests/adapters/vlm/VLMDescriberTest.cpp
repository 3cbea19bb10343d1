/*
 * Runs the photo describer against a fake vision server and a model folder in a temporary
 * directory. A describe loads the model through a counting loader, sends prompt and picture to the
 * server, and returns the caption or an error, while failures also arrive through a callback. The
 * tests follow the model's life across calls: loaded at the first request, reused, kept after a
 * timeout and dropped after a rest. Several of them depend on real delays, so their sleeps and
 * limits have to be changed together.
 */
#include "adapters/vlm/VLMDescriber.h"

#include "core/model/VLMModelCatalog.h"
#include "tests/support/FakeVisionServer.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <atomic>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace orrinel {
namespace {

using namespace std::chrono_literals;
using testing::FakeVisionServer;
using testing::TemporaryFolder;

// The loader and the failure callback capture this fixture, so a describer must not outlive it.
// Each test holds its describer in a local variable, which is destroyed before the fixture's
// members.
class VLMDescriberTest : public ::testing::Test {
protected:
    VLMDescriberTest() {
        picture = OpenedFile(folder / "photo.jpg");
        cv::imwrite(picture.url().string(), cv::Mat(60, 80, CV_8UC3, cv::Scalar(10, 200, 30)));
    }

    // The manifest takes its revision from the catalog, so the folder stays complete when the
    // catalog moves to another one. Without the manifest the same files count as not downloaded.
    void completeModelFolder() {
        testing::writeVisionModelFolder(modelFolder);
        folder.write("model/manifest.json", R"({"revision":")" + VLMModelCatalog::photoModel().revision +
                                                R"(","verified":[],"ready":true})");
    }

    // The default rest of 60 s keeps the unload out of tests that are not about it.
    std::unique_ptr<VLMDescriber> describer(std::chrono::milliseconds timeout = 5s,
                                            std::chrono::milliseconds idle = 60s) {
        VLMDescriber::Options options;
        options.captionTimeout = timeout;
        options.idleDelay = idle;
        options.loader = [this](const std::filesystem::path& directory, std::stop_token stop) {
            ++loads;
            return CaptionModel::loadDirectory(directory, {{"fake", server.baseUrl()}}, stop);
        };
        return std::make_unique<VLMDescriber>(
            modelFolder,
            [this](DescribeFailureReason reason) {
                std::lock_guard lock(mutex);
                failures.push_back(reason);
            },
            options);
    }
    std::vector<DescribeFailureReason> failuresSoFar() {
        std::lock_guard lock(mutex);
        return failures;
    }

    TemporaryFolder folder;
    // Built from folder, which therefore has to be declared first.
    std::filesystem::path modelFolder = folder / "model";
    OpenedFile picture{""};
    // Both names are in the first list but only one in the second; the caption request is later
    // expected to go to that one, although the other is listed first.
    FakeVisionServer server{{"qwen2.5:3b", "lfm2-vl-450m"}, {"lfm2-vl-450m"}};
    std::atomic<int> loads{0};
    std::mutex mutex;
    std::vector<DescribeFailureReason> failures;
    const DescribeRequest request{"IMG_0001.jpg", "abc"};
};

TEST_F(VLMDescriberTest, WithoutTheModelItIsNotDownloadedAndADescribeFailsToLoad) {
    auto subject = describer();
    EXPECT_EQ(subject->availability(), DescriberAvailability::notDownloaded());
    const auto result = subject->describe(request, picture);
    ASSERT_FALSE(result);
    // The caller gets the failed load inside an unavailable error, while the callback gets the
    // bare reason. The failure does not stick to availability(), which still says notDownloaded
    // below.
    EXPECT_EQ(result.error(), DescribeError::unavailable(DescriberAvailability::failed("loadFailed")));
    EXPECT_EQ(failuresSoFar(), std::vector<DescribeFailureReason>{DescribeFailureReason::loadFailed});
    EXPECT_FALSE(subject->holdsModel());

    // A folder with all files but no ready manifest is still not downloaded.
    testing::writeVisionModelFolder(modelFolder);
    EXPECT_EQ(subject->availability(), DescriberAvailability::notDownloaded());
}

TEST_F(VLMDescriberTest, ACaptionComesBackAsWrittenAndTheModelIsLoadedOnce) {
    completeModelFolder();
    server.answer("  A red bicycle leaning on a wall.\n");
    auto subject = describer();
    EXPECT_EQ(subject->availability(), DescriberAvailability::available());
    EXPECT_FALSE(subject->holdsModel()); // nothing loads before the first request
    for (int round = 0; round < 2; ++round) {
        const auto caption = subject->describe(request, picture);
        ASSERT_TRUE(caption) << round;
        EXPECT_EQ(*caption, "  A red bicycle leaning on a wall.\n");
    }
    EXPECT_EQ(loads.load(), 1);
    EXPECT_TRUE(subject->holdsModel());
    EXPECT_TRUE(failuresSoFar().empty());

    // The prompt, the token limit and the picture went to the model that sees.
    const auto chats = server.chats();
    // A lower bound, because loading may put chats of its own to the server; the last chat is the
    // second round's caption request.
    ASSERT_GE(chats.size(), 2u);
    const auto body = json::parse(chats.back().body);
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)["model"], "lfm2-vl-450m");
    EXPECT_EQ((*body)["max_tokens"], 40);
    EXPECT_EQ((*body)["messages"][0]["content"][0]["text"], std::string(VLMDescriber::captionPrompt));
    // The line above compares the prompt with its own constant, so this length is what catches an
    // edit that makes it longer or shorter.
    EXPECT_EQ(std::string(VLMDescriber::captionPrompt).size(), 106u);
}

// A picture opened in its folder is read through its descriptor: another picture put under its name since is
// not what the model is sent.
TEST_F(VLMDescriberTest, ThePictureIsReadThroughItsDescriptorNotItsPath) {
    completeModelFolder();
    server.answer("A green field.");
    // Taken before the swap, as the data the original picture must produce.
    const std::string sent = CaptionModel::prepareImage(picture.url(), VLMDescriber::maxDimension).dataUrl;
    const int descriptor = ::open(picture.url().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    // The deleter closes the descriptor and frees the int when the last owner of the pointer goes,
    // so the descriptor stays open through the describe.
    const auto closer = std::shared_ptr<const int>(new int(descriptor), [](const int* open) {
        ::close(*open);
        delete open;
    });
    const OpenedFile opened(picture.url(), descriptor, closer);
    // Renaming leaves the open descriptor on the first picture, while the old path then names the
    // new one.
    std::filesystem::rename(picture.url(), folder / "moved.jpg");
    cv::imwrite(picture.url().string(), cv::Mat(90, 40, CV_8UC3, cv::Scalar(200, 10, 10)));
    // If both pictures gave the same data, the final comparison could not tell which one was read.
    ASSERT_NE(CaptionModel::prepareImage(picture.url(), VLMDescriber::maxDimension).dataUrl, sent);

    auto subject = describer();
    ASSERT_TRUE(subject->describe(request, opened));
    const auto chats = server.chats();
    ASSERT_FALSE(chats.empty());
    const auto body = json::parse(chats.back().body);
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)["messages"][0]["content"][1]["image_url"]["url"], sent);
}

TEST_F(VLMDescriberTest, ASlowCaptionTimesOutAfterItsChildStoppedAndTheModelStays) {
    completeModelFolder();
    auto subject = describer(400ms, 200ms);
    ASSERT_TRUE(subject->describe(request, picture)); // loads; arms the unload
    // A single wait of 250 ms would end inside the 400 ms limit, so the timeout depends on the
    // delay being repeated through the answer.
    server.answer("one two three four five six seven", 250ms);
    const auto began = std::chrono::steady_clock::now();
    const auto result = subject->describe(request, picture);
    const auto took = std::chrono::steady_clock::now() - began;
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), DescribeError::timedOut());
    EXPECT_GE(took, 400ms);
    EXPECT_LT(took, 1500ms);
    EXPECT_EQ(failuresSoFar(), std::vector<DescribeFailureReason>{DescribeFailureReason::timedOut});

    // The failed describe took the unload back and armed none: the model stays.
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(subject->holdsModel());

    // A stop from the caller ends the race the same way.
    std::stop_source stop;
    // The stop comes after 100 ms, well before the 400 ms limit could end the call. The slow
    // answer set above is still in use, and the error is timedOut here too.
    std::jthread stopper([&] {
        std::this_thread::sleep_for(100ms);
        stop.request_stop();
    });
    const auto stopped = subject->describe(request, picture, stop.get_token());
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error(), DescribeError::timedOut());
    EXPECT_EQ(loads.load(), 1);
}

TEST_F(VLMDescriberTest, CaptionsTheRuleCannotUseAreRefusedWithTheirStart) {
    completeModelFolder();
    auto subject = describer();
    struct Case {
        std::string caption;
        std::string start;
    };
    // The error quotes at most 80 characters of the caption: "ok" comes back whole, and 100 dots
    // come back as the first 80.
    const Case cases[] = {
        {"ok", "ok"},
        {std::string(100, '.'), std::string(80, '.')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        server.answer(c.caption);
        const auto result = subject->describe(request, picture);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), DescribeError::unusable(c.start));
    }
    EXPECT_EQ(failuresSoFar(), (std::vector<DescribeFailureReason>{DescribeFailureReason::unusable,
                                                                   DescribeFailureReason::unusable}));
}

TEST_F(VLMDescriberTest, TheModelIsDroppedAfterARestUnlessAnotherRequestCame) {
    completeModelFolder();
    auto subject = describer(5s, 1000ms);
    ASSERT_TRUE(subject->describe(request, picture));
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(subject->describe(request, picture)); // before the rest ran out: reused, unload re-armed
    EXPECT_EQ(loads.load(), 1);
    std::this_thread::sleep_for(700ms);
    EXPECT_TRUE(subject->holdsModel()); // 1.2 s after the first, 0.7 s after the second
    // This ends about 1.7 s after the second describe, past its 1 s rest, so the model is gone and
    // the next request has to load it again.
    std::this_thread::sleep_for(1000ms);
    EXPECT_FALSE(subject->holdsModel());
    ASSERT_TRUE(subject->describe(request, picture));
    EXPECT_EQ(loads.load(), 2);
}

} // namespace
} // namespace orrinel
