#include "adapters/vlm/CaptionModel.h"

#include "tests/support/FakeVisionServer.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

namespace orrinel {
namespace {

using testing::FakeVisionServer;
using testing::TemporaryFolder;

TEST(CaptionModel, LoadsFromTheFolderOrByNameAndCaptionsAPicture) {
    TemporaryFolder folder;
    const std::filesystem::path modelFolder = folder / "mlx-community--LFM2-VL-450M-8bit";
    testing::writeVisionModelFolder(modelFolder);
    FakeVisionServer server({"llava:7b"}, {"llava:7b"});
    server.answer("A cat asleep on a sofa.");
    const std::vector<ModelServerCandidate> servers{{"fake", server.baseUrl()}};

    const auto fromFolder = CaptionModel::loadDirectory(modelFolder, servers);
    ASSERT_TRUE(fromFolder) << fromFolder.error().description;
    EXPECT_EQ((*fromFolder)->modelID(), "mlx-community--LFM2-VL-450M-8bit");
    EXPECT_GE((*fromFolder)->loadSeconds(), 0);

    std::vector<double> progress;
    const auto byName = CaptionModel::load(
        "llava:7b", [&](double fraction) { progress.push_back(fraction); }, servers);
    ASSERT_TRUE(byName);
    EXPECT_EQ((*byName)->modelID(), "llava:7b");
    EXPECT_EQ(progress, std::vector<double>{1.0});

    const std::string picture = folder / "cat.jpg";
    cv::imwrite(picture, cv::Mat(3000, 4000, CV_8UC3, cv::Scalar(90, 90, 90)));
    const auto caption = (*fromFolder)->caption(picture, "Describe it.", 40);
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text, "A cat asleep on a sofa.");
    EXPECT_GE(caption->seconds, 0);

    const auto prepared = CaptionModel::prepareImage(picture, CaptionModel::maximumImageDimension);
    EXPECT_EQ(prepared.width, 1280);
    EXPECT_EQ(prepared.height, 960);
    // A file that cannot even be read goes as its address, for the model's side to refuse.
    const auto missing = CaptionModel::prepareImage(folder / "gone.jpg", 1280);
    EXPECT_FALSE(missing.decoded);
    EXPECT_EQ(missing.dataUrl, "file://" + (folder / "gone.jpg"));
}

} // namespace
} // namespace orrinel
