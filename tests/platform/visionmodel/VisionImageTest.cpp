#include "platform/visionmodel/image/VisionImage.h"

#include "core/foundation/Base64.h"
#include "tests/support/TemporaryFolder.h"

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace orrinel {
namespace {

using testing::TemporaryFolder;

// The picture that was sent, decoded again (BGR).
cv::Mat sentPicture(const visionimage::PreparedImage& image) {
    const std::string prefix = "data:image/jpeg;base64,";
    EXPECT_TRUE(image.dataUrl.starts_with(prefix));
    const auto bytes = base64::decode(std::string_view(image.dataUrl).substr(prefix.size()));
    EXPECT_TRUE(bytes);
    return cv::imdecode(bytes.value_or(std::vector<uint8_t>{}), cv::IMREAD_COLOR);
}

std::string writeJpeg(const TemporaryFolder& folder, const std::string& name, const cv::Mat& picture,
                      int orientation = 0) {
    const std::string path = folder / name;
    cv::imwrite(path, picture);
    if (orientation > 0) {
        auto image = Exiv2::ImageFactory::open(path);
        image->readMetadata();
        Exiv2::ExifData exif;
        exif["Exif.Image.Orientation"] = static_cast<uint16_t>(orientation);
        image->setExifData(exif);
        image->writeMetadata();
    }
    return path;
}

TEST(VisionImage, PicturesAreScaledDownToTheLongestSideButNeverEnlarged) {
    TemporaryFolder folder;
    struct Case {
        int width, height, sentWidth, sentHeight;
    };
    const Case cases[] = {
        {4000, 3000, 1280, 960}, // by 0.32
        {1000, 800, 1000, 800},
        {1280, 720, 1280, 720}, // exactly the limit
        {300, 2560, 150, 1280},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::string file =
            writeJpeg(folder, "photo.jpg", cv::Mat(c.height, c.width, CV_8UC3, cv::Scalar(40, 120, 200)));
        const auto prepared = visionimage::prepare(file, 1280);
        ASSERT_TRUE(prepared);
        EXPECT_TRUE(prepared->decoded);
        EXPECT_EQ(prepared->width, c.sentWidth);
        EXPECT_EQ(prepared->height, c.sentHeight);
        const cv::Mat sent = sentPicture(*prepared);
        EXPECT_EQ(sent.cols, c.sentWidth);
        EXPECT_EQ(sent.rows, c.sentHeight);
    }
}

TEST(VisionImage, APictureTakenTurnedIsSentUpright) {
    TemporaryFolder folder;
    // Stored 200 wide and 100 high: red on the left, blue on the right.
    cv::Mat stored(100, 200, CV_8UC3, cv::Scalar(255, 0, 0));
    stored(cv::Rect(0, 0, 100, 100)).setTo(cv::Scalar(0, 0, 255));
    struct Case {
        int orientation;
        int width, height;
        cv::Point redAt; // where the red half lands once upright
    };
    const Case cases[] = {
        {1, 200, 100, {50, 50}},  // as stored
        {6, 100, 200, {50, 50}},  // turned a quarter clockwise: the left half ends on top
        {8, 100, 200, {50, 150}}, // a quarter the other way: on the bottom
        {3, 200, 100, {150, 50}}, // half a turn: on the right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        const std::string file = writeJpeg(folder, "turned.jpg", stored, c.orientation);
        EXPECT_EQ(visionimage::orientation(file), c.orientation);
        const auto prepared = visionimage::prepare(file, 1280);
        ASSERT_TRUE(prepared);
        const cv::Mat sent = sentPicture(*prepared);
        ASSERT_EQ(sent.cols, c.width);
        ASSERT_EQ(sent.rows, c.height);
        const cv::Vec3b red = sent.at<cv::Vec3b>(c.redAt);
        EXPECT_GT(red[2], 200) << "red expected";
        EXPECT_LT(red[0], 60);
    }
}

TEST(VisionImage, AFileWeCannotDecodeGoesAsItIs) {
    TemporaryFolder folder;
    const std::string file = folder.write("odd.jpg", "not a picture at all");
    EXPECT_EQ(visionimage::orientation(file), 1);
    const auto prepared = visionimage::prepare(file, 1280);
    ASSERT_TRUE(prepared);
    EXPECT_FALSE(prepared->decoded);
    EXPECT_EQ(prepared->dataUrl,
              "data:image/jpeg;base64," + base64::encode(std::string_view("not a picture at all")));
    EXPECT_FALSE(visionimage::prepare(folder / "missing.jpg", 1280));
}

} // namespace
} // namespace orrinel
