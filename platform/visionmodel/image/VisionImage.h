#pragma once

#include "platform/bitmap/Bitmap.h"
#include "platform/visionmodel/PreparedImage.h"

#include <filesystem>
#include <optional>

// Making a picture ready for the caption model: decoded, turned upright, scaled down and encoded again. Built
// into the module that VisionImageModule loads, and into the tests; the program itself does not link it.
namespace orrinel::visionimage {

// The EXIF orientation (1 to 8) the file states; 1 when it states none or cannot be read.
int orientation(const std::filesystem::path& file);

// The bitmap turned so that it stands as the orientation says it was seen.
Bitmap applyOrientation(const Bitmap& bitmap, int orientation);

// Scaled by maxDimension / longer side when the longer side exceeds maxDimension; never enlarged.
Bitmap scaledDown(const Bitmap& bitmap, double maxDimension);

// The picture upright and scaled down, as JPEG. A file we cannot decode goes as it is (up to 32 MiB); none
// only when it cannot even be read.
std::optional<PreparedImage> prepare(const std::filesystem::path& file, double maxDimension);

} // namespace orrinel::visionimage
