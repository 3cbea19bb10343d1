#include "platform/image/ImageFile.h"

#include "core/foundation/Text.h"

#include <exiv2/exiv2.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <fstream>
#include <libheif/heif.h>
#include <memory>
#include <mutex>

namespace orrinel::imagefile {
namespace {

void quietenExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Its warnings about odd makernotes would land on our standard error, and HEIC needs switching on.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::enableBMFF(true);
    });
}

// EXIF text is meant to be ASCII; cameras and editors write Latin-1 and UTF-8 into it too.
std::string utf8Text(const std::string& bytes) {
    if (text::isValidUtf8(bytes)) {
        return bytes;
    }
    std::string out;
    for (unsigned char byte : bytes) {
        text::appendCodePoint(out, byte);
    }
    return out;
}

std::optional<std::string> asciiTag(const Exiv2::ExifData& exif, const char* key) {
    auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end() || it->typeId() != Exiv2::asciiString) {
        return std::nullopt;
    }
    std::string value = it->toString();
    // The stored form may carry its terminating zero bytes.
    while (!value.empty() && value.back() == '\0') {
        value.pop_back();
    }
    return utf8Text(value);
}

bool isHeif(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    uint8_t head[32] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    auto got = in.gcount();
    if (got < 12) {
        return false;
    }
    return heif_check_filetype(head, static_cast<int>(got)) == heif_filetype_yes_supported;
}

std::optional<Bitmap> decodeHeif(const std::filesystem::path& file) {
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(),
                                                                        heif_context_free);
    if (!context || heif_context_read_from_file(context.get(), file.c_str(), nullptr).code != heif_error_Ok) {
        return std::nullopt;
    }
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok) {
        return std::nullopt;
    }
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(
        rawHandle, heif_image_handle_release);
    heif_decoding_options* options = heif_decoding_options_alloc();
    options->ignore_transformations = 1; // no orientation, as with every other format
    heif_image* rawImage = nullptr;
    heif_error error =
        heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGB, options);
    heif_decoding_options_free(options);
    if (error.code != heif_error_Ok) {
        return std::nullopt;
    }
    std::unique_ptr<heif_image, decltype(&heif_image_release)> image(rawImage, heif_image_release);
    int stride = 0;
    const uint8_t* data = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    Bitmap bitmap;
    bitmap.width = heif_image_get_width(image.get(), heif_channel_interleaved);
    bitmap.height = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!data || bitmap.isEmpty()) {
        return std::nullopt;
    }
    bitmap.format = Bitmap::Format::rgb;
    bitmap.pixels.resize(static_cast<size_t>(bitmap.bytesPerRow()) * bitmap.height);
    for (int y = 0; y < bitmap.height; ++y) {
        std::memcpy(bitmap.pixels.data() + static_cast<size_t>(y) * bitmap.bytesPerRow(),
                    data + static_cast<size_t>(y) * stride, bitmap.bytesPerRow());
    }
    return bitmap;
}

} // namespace

std::optional<ImageProperties> readProperties(const std::filesystem::path& file) {
    quietenExiv2();
    try {
        auto image = Exiv2::ImageFactory::open(file.string());
        if (image.get() == nullptr) {
            return std::nullopt;
        }
        image->readMetadata();
        ImageProperties properties;
        const auto& exif = image->exifData();
        properties.dateTimeOriginal = asciiTag(exif, "Exif.Photo.DateTimeOriginal");
        properties.cameraModel = asciiTag(exif, "Exif.Image.Model");
        properties.artist = asciiTag(exif, "Exif.Image.Artist");
        if (image->pixelWidth() > 0 && image->pixelHeight() > 0) {
            properties.pixelWidth = image->pixelWidth();
            properties.pixelHeight = image->pixelHeight();
        }
        return properties;
    } catch (...) {
        // exiv2 reports unknown formats and damaged files by throwing; either way there is nothing to read.
        return std::nullopt;
    }
}

std::optional<Bitmap> decodeFirstImage(const std::filesystem::path& file) {
    return decodeFirstImage(file, 1);
}

std::optional<Bitmap> decodeFirstImage(const std::filesystem::path& file, int reduction) {
    try {
        if (isHeif(file)) {
            return decodeHeif(file);
        }
        int mode = cv::IMREAD_COLOR;
        switch (reduction) {
        case 2:
            mode = cv::IMREAD_REDUCED_COLOR_2;
            break;
        case 4:
            mode = cv::IMREAD_REDUCED_COLOR_4;
            break;
        case 8:
            mode = cv::IMREAD_REDUCED_COLOR_8;
            break;
        default:
            break;
        }
        cv::Mat decoded = cv::imread(file.string(), mode | cv::IMREAD_IGNORE_ORIENTATION);
        if (decoded.empty()) {
            return std::nullopt;
        }
        cv::Mat rgb;
        cv::cvtColor(decoded, rgb, cv::COLOR_BGR2RGB);
        Bitmap bitmap;
        bitmap.width = rgb.cols;
        bitmap.height = rgb.rows;
        bitmap.format = Bitmap::Format::rgb;
        bitmap.pixels.resize(static_cast<size_t>(bitmap.bytesPerRow()) * bitmap.height);
        for (int y = 0; y < rgb.rows; ++y) {
            std::memcpy(bitmap.pixels.data() + static_cast<size_t>(y) * bitmap.bytesPerRow(), rgb.ptr(y),
                        bitmap.bytesPerRow());
        }
        return bitmap;
    } catch (...) {
        // OpenCV throws cv::Exception on damaged input it half-understands.
        return std::nullopt;
    }
}

} // namespace orrinel::imagefile
