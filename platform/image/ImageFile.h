#pragma once

#include "platform/bitmap/Bitmap.h"

#include <filesystem>
#include <optional>
#include <string>

namespace orrinel {

// The properties of a picture's first image as its file states them; a field the file lacks stays absent.
// Texts are UTF-8 (bytes that are not are read as Latin-1).
struct ImageProperties {
    std::optional<std::string> dateTimeOriginal; // EXIF DateTimeOriginal, as written ("2026:07:14 09:30:00")
    std::optional<std::string> cameraModel;      // TIFF Model
    std::optional<std::string> artist;           // TIFF Artist
    std::optional<int> pixelWidth;
    std::optional<int> pixelHeight;

    friend bool operator==(const ImageProperties&, const ImageProperties&) = default;
};

// Pictures on disk: JPEG, PNG, TIFF, WebP, BMP and what else the image codecs know, HEIC and AVIF through
// libheif.
namespace imagefile {

// None when the file cannot be opened as a picture at all; properties it lacks are absent.
std::optional<ImageProperties> readProperties(const std::filesystem::path& file);

// The first image of the file (further frames and pages are never read), with no orientation applied.
std::optional<Bitmap> decodeFirstImage(const std::filesystem::path& file);

// The same at a half, a quarter or an eighth of its size on each side (`reduction` 2, 4 or 8; 1 is the whole
// picture): a JPEG is decoded at that size, which takes a fraction of the work; other formats are decoded
// whole and scaled down, and HEIC and AVIF stay whole.
std::optional<Bitmap> decodeFirstImage(const std::filesystem::path& file, int reduction);

} // namespace imagefile
} // namespace orrinel
