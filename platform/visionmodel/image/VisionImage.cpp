#include "platform/visionmodel/image/VisionImage.h"

#include "core/foundation/Base64.h"
#include "platform/image/ImageFile.h"

#include <exiv2/exiv2.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstring>
#include <mutex>

namespace orrinel::visionimage {
namespace {

cv::Mat toMat(const Bitmap& bitmap) {
    const int type = bitmap.format == Bitmap::Format::gray ? CV_8UC1 : CV_8UC3;
    cv::Mat mat(bitmap.height, bitmap.width, type);
    for (int y = 0; y < bitmap.height; ++y) {
        std::memcpy(mat.ptr(y), bitmap.pixels.data() + static_cast<std::size_t>(y) * bitmap.bytesPerRow(),
                    bitmap.bytesPerRow());
    }
    return mat;
}

Bitmap toBitmap(const cv::Mat& mat, Bitmap::Format format) {
    Bitmap bitmap;
    bitmap.width = mat.cols;
    bitmap.height = mat.rows;
    bitmap.format = format;
    bitmap.pixels.resize(static_cast<std::size_t>(bitmap.bytesPerRow()) * bitmap.height);
    for (int y = 0; y < mat.rows; ++y) {
        std::memcpy(bitmap.pixels.data() + static_cast<std::size_t>(y) * bitmap.bytesPerRow(), mat.ptr(y),
                    bitmap.bytesPerRow());
    }
    return bitmap;
}

} // namespace

int orientation(const std::filesystem::path& file) {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::enableBMFF(true);
    });
    try {
        auto image = Exiv2::ImageFactory::open(file.string());
        if (image.get() == nullptr) {
            return 1;
        }
        image->readMetadata();
        const auto& exif = image->exifData();
        const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (it == exif.end() || it->count() == 0) {
            return 1;
        }
        const long value = it->toLong();
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    } catch (...) {
        // Unknown formats and damaged files throw; they state no orientation we could trust.
        return 1;
    }
}

Bitmap applyOrientation(const Bitmap& bitmap, int orientation) {
    if (orientation <= 1 || orientation > 8 || bitmap.isEmpty()) {
        return bitmap;
    }
    const cv::Mat source = toMat(bitmap);
    cv::Mat turned;
    switch (orientation) {
    case 2:
        cv::flip(source, turned, 1);
        break; // mirrored left to right
    case 3:
        cv::rotate(source, turned, cv::ROTATE_180);
        break;
    case 4:
        cv::flip(source, turned, 0);
        break; // mirrored top to bottom
    case 5:
        cv::transpose(source, turned);
        break; // mirrored, turned left
    case 6:
        cv::rotate(source, turned, cv::ROTATE_90_CLOCKWISE);
        break;
    case 7:
        cv::rotate(source, turned, cv::ROTATE_90_CLOCKWISE);
        cv::flip(turned, turned, 1);
        break;
    case 8:
        cv::rotate(source, turned, cv::ROTATE_90_COUNTERCLOCKWISE);
        break;
    default:
        turned = source;
        break;
    }
    return toBitmap(turned, bitmap.format);
}

Bitmap scaledDown(const Bitmap& bitmap, double maxDimension) {
    const int longer = std::max(bitmap.width, bitmap.height);
    if (bitmap.isEmpty() || !(maxDimension < longer) || maxDimension < 1) {
        return bitmap;
    }
    const double factor = maxDimension / longer;
    const int width = std::max(1, static_cast<int>(std::lround(bitmap.width * factor)));
    const int height = std::max(1, static_cast<int>(std::lround(bitmap.height * factor)));
    cv::Mat scaled;
    cv::resize(toMat(bitmap), scaled, cv::Size(width, height), 0, 0, cv::INTER_AREA);
    return toBitmap(scaled, bitmap.format);
}

std::optional<PreparedImage> prepare(const std::filesystem::path& file, double maxDimension) {
    if (const auto decoded = imagefile::decodeFirstImage(file)) {
        const Bitmap upright = scaledDown(applyOrientation(*decoded, orientation(file)), maxDimension);
        cv::Mat mat = toMat(upright);
        if (upright.format == Bitmap::Format::rgb) {
            cv::cvtColor(mat, mat, cv::COLOR_RGB2BGR);
        }
        std::vector<uint8_t> jpeg;
        if (cv::imencode(".jpg", mat, jpeg, {cv::IMWRITE_JPEG_QUALITY, 90})) {
            return PreparedImage{"data:image/jpeg;base64," + base64::encode(jpeg), upright.width,
                                 upright.height, true};
        }
    }
    return PreparedImage::asItIs(file);
}

} // namespace orrinel::visionimage
