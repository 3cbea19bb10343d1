#include "platform/visionmodel/VisionImageModule.h"

#include "core/foundation/Base64.h"
#include "platform/visionmodel/image/VisionImage.h"
#include "tests/support/TemporaryFolder.h"

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace orrinel {
namespace {

using testing::TemporaryFolder;

std::string writeTurnedJpeg(const TemporaryFolder& folder) {
    const std::string path = folder / "photo.jpg";
    cv::imwrite(path, cv::Mat(3000, 4000, CV_8UC3, cv::Scalar(40, 120, 200)));
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    Exiv2::ExifData exif;
    exif["Exif.Image.Orientation"] = static_cast<uint16_t>(6);
    image->setExifData(exif);
    image->writeMetadata();
    return path;
}

TEST(VisionImageModule, ThroughTheModuleAPictureIsPreparedAsInProcess) {
    TemporaryFolder folder;
    const std::string file = writeTurnedJpeg(folder);
    VisionImageModule module(ORRINEL_VISION_IMAGE_MODULE);
    ASSERT_TRUE(module.isAvailable());
    const auto prepared = module.prepare(file, 1280);
    ASSERT_TRUE(prepared);
    EXPECT_TRUE(prepared->decoded);
    EXPECT_EQ(prepared->width, 960) << "turned upright, then scaled down";
    EXPECT_EQ(prepared->height, 1280);
    EXPECT_EQ(prepared, visionimage::prepare(file, 1280));
}

TEST(VisionImageModule, WithoutTheModuleTheFileGoesAsItIs) {
    TemporaryFolder folder;
    const std::string file = writeTurnedJpeg(folder);
    VisionImageModule module(folder / "missing/orrinel-vision-image.so");
    EXPECT_FALSE(module.isAvailable());
    const auto prepared = module.prepare(file, 1280);
    ASSERT_TRUE(prepared);
    EXPECT_FALSE(prepared->decoded);
    EXPECT_EQ(prepared->width, 0);
    const std::string prefix = "data:image/jpeg;base64,";
    ASSERT_TRUE(prepared->dataUrl.starts_with(prefix));
    const auto sent = base64::decode(std::string_view(prepared->dataUrl).substr(prefix.size()));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->size(), std::filesystem::file_size(file)) << "the file's own bytes";

    // Read through its descriptor the file has no extension: its first bytes say what it is.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    EXPECT_EQ(module.prepare("/proc/self/fd/" + std::to_string(descriptor), 1280), prepared);
    ::close(descriptor);
}

TEST(VisionImageModule, AFileThatCannotBeReadGivesNoneEitherWay) {
    TemporaryFolder folder;
    VisionImageModule present(ORRINEL_VISION_IMAGE_MODULE);
    VisionImageModule missing(folder / "missing.so");
    for (VisionImageModule* module : {&present, &missing}) {
        EXPECT_FALSE(module->prepare(folder / "absent.jpg", 1280));
    }
}

} // namespace
} // namespace orrinel
