#include "platform/image/ImageFile.h"

#include "tests/support/extraction/FileFixtures.h"
#include "tests/support/extraction/ImageFixtures.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

namespace orrinel {
namespace {

using testing::TemporaryFolder;

TEST(ImageFile, ReadsDateTakenCameraAndArtistFromExif) {
    TemporaryFolder folder;
    auto file = folder.file("photo.jpg");
    testing::writePicture(file, testing::gradient(64, 48));
    testing::writeExif(file, {{"Exif.Photo.DateTimeOriginal", "2026:07:14 09:30:00"},
                              {"Exif.Image.Model", "Pocket Camera 7"},
                              {"Exif.Image.Artist", ""}});
    auto properties = imagefile::readProperties(file);
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->dateTimeOriginal, "2026:07:14 09:30:00");
    EXPECT_EQ(properties->cameraModel, "Pocket Camera 7");
    EXPECT_EQ(properties->artist, ""); // present, though empty
    EXPECT_EQ(properties->pixelWidth, 64);
    EXPECT_EQ(properties->pixelHeight, 48);
}

TEST(ImageFile, ExifTextThatIsNotUtf8IsReadAsLatin1) {
    TemporaryFolder folder;
    auto file = folder.file("photo.jpg");
    testing::writePicture(file, testing::gradient(16, 16));
    testing::writeExif(file, {{"Exif.Image.Artist", "Jos\xE9 Mar\xED"
                                                    "a"},
                              {"Exif.Image.Model", "Kamera \xC3\xBC"}});
    auto properties = imagefile::readProperties(file);
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->artist, "José María");
    EXPECT_EQ(properties->cameraModel, "Kamera ü"); // already UTF-8: kept
}

TEST(ImageFile, APictureWithoutExifHasOnlyItsSize) {
    TemporaryFolder folder;
    for (const char* name : {"plain.jpg", "plain.png", "plain.tif", "plain.webp"}) {
        SCOPED_TRACE(name);
        auto file = folder.file(name);
        testing::writePicture(file, testing::gradient(30, 20));
        auto properties = imagefile::readProperties(file);
        ASSERT_TRUE(properties);
        EXPECT_EQ(*properties, (ImageProperties{std::nullopt, std::nullopt, std::nullopt, 30, 20}));
    }
}

TEST(ImageFile, DecodesTheCommonFormatsToRgb) {
    TemporaryFolder folder;
    auto picture = testing::gradient(40, 30);
    for (const char* name : {"a.png", "a.tif", "a.bmp", "a.webp", "a.jpg"}) {
        SCOPED_TRACE(name);
        auto file = folder.file(name);
        testing::writePicture(file, picture);
        auto decoded = imagefile::decodeFirstImage(file);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->width, 40);
        EXPECT_EQ(decoded->height, 30);
        EXPECT_EQ(decoded->format, Bitmap::Format::rgb);
        ASSERT_EQ(decoded->pixels.size(), 40u * 30u * 3u);
        if (std::string(name) != "a.jpg") { // lossless formats give the same pixels back
            EXPECT_EQ(decoded->pixels, picture.pixels);
        }
    }
}

TEST(ImageFile, DecodesAtAFractionOfItsSizeOnRequest) {
    TemporaryFolder folder;
    struct Case {
        const char* name;
        int reduction;
        int width, height;
    };
    const Case cases[] = {
        {"photo.jpg", 1, 800, 600}, {"photo.jpg", 2, 400, 300},
        {"photo.jpg", 4, 200, 150}, {"photo.jpg", 8, 100, 75},
        {"photo.png", 4, 200, 150}, {"photo.jpg", 3, 800, 600}, // no such fraction
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + std::to_string(c.reduction));
        auto file = folder.file(c.name);
        testing::writePicture(file, testing::gradient(800, 600));
        auto picture = imagefile::decodeFirstImage(file, c.reduction);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, c.width);
        EXPECT_EQ(picture->height, c.height);
        EXPECT_EQ(picture->format, Bitmap::Format::rgb);
        // Still the same picture: the gradient runs from dark at the left to bright at the right.
        EXPECT_LT(picture->pixels[0], 16);
        EXPECT_GT(picture->pixels[static_cast<size_t>(picture->bytesPerRow()) - 3], 239);
    }
}

TEST(ImageFile, HeicIsDecodedThroughLibheif) {
    TemporaryFolder folder;
    auto file = folder.file("IMG_0001.HEIC");
    ASSERT_TRUE(testing::writeHeic(file, testing::gradient(64, 48))) << "libheif has no HEVC encoder here";
    auto decoded = imagefile::decodeFirstImage(file);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 64);
    EXPECT_EQ(decoded->height, 48);
    EXPECT_EQ(decoded->format, Bitmap::Format::rgb);
}

TEST(ImageFile, OnlyTheFirstPageOfAMultiPageTiffIsDecoded) {
    TemporaryFolder folder;
    auto file = folder.file("pages.tif");
    cv::Mat first(20, 30, CV_8UC3, cv::Scalar(255, 0, 0)); // blue in OpenCV's order
    cv::Mat second(50, 70, CV_8UC3, cv::Scalar(0, 255, 0));
    ASSERT_TRUE(cv::imwritemulti(file.string(), std::vector<cv::Mat>{first, second}));
    auto decoded = imagefile::decodeFirstImage(file);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 30);
    EXPECT_EQ(decoded->height, 20);
    EXPECT_EQ(decoded->pixels[2], 255); // red, green, blue: the first page's blue
    auto properties = imagefile::readProperties(file);
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->pixelWidth, 30);
}

TEST(ImageFile, AJpegCutInsideItsPictureDataDecodesAsFarAsItGoes) {
    TemporaryFolder folder;
    auto whole = folder.file("whole.jpg");
    testing::writePicture(whole, testing::gradient(400, 300));
    std::string bytes = testing::readFile(whole);
    auto cut = folder.file("cut.jpg");
    testing::writeFile(cut, bytes.substr(0, bytes.size() / 2));
    auto decoded = imagefile::decodeFirstImage(cut);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 400);
    EXPECT_EQ(decoded->height, 300);
}

TEST(ImageFile, GarbageAndCutFilesGiveNothing) {
    TemporaryFolder folder;
    auto png = folder.file("ok.png");
    testing::writePicture(png, testing::gradient(200, 200));
    std::string bytes = testing::readFile(png);
    struct Case {
        std::string name, bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"garbage", std::string(2048, '\x17')},
        {"png header only", bytes.substr(0, 40)},
        {"jpeg marker only", "\xFF\xD8\xFF\xE0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = folder.file("bad.png");
        testing::writeFile(file, c.bytes);
        EXPECT_FALSE(imagefile::decodeFirstImage(file));
        auto properties = imagefile::readProperties(file);
        if (properties) {
            EXPECT_EQ(properties->dateTimeOriginal, std::nullopt);
        }
    }
    EXPECT_FALSE(imagefile::decodeFirstImage(folder.file("missing.jpg")));
    EXPECT_FALSE(imagefile::readProperties(folder.file("missing.jpg")));
}

} // namespace
} // namespace orrinel
