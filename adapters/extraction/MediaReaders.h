#pragma once

#include "core/foundation/Expected.h"
#include "core/naming/ExtractedContent.h"
#include "core/naming/ExtractionError.h"
#include "core/naming/OpenedFile.h"
#include "platform/bitmap/Bitmap.h"

#include <filesystem>
#include <string>

namespace orrinel::extraction {

// The media paths as the extraction helper reaches them: from a module that it loads only for a picture, a
// movie or a scanned page, so that reading a born-digital PDF does not pay for loading text recognition,
// OpenCV and libavformat. The module is built from the same sources in the same build as the helper.
struct MediaReaders {
    Expected<ExtractedContent, ExtractionError> (*extractImage)(const OpenedFile& file);
    ExtractedContent (*extractVideo)(const OpenedFile& file);
    Expected<std::string, ExtractionError> (*recogniseText)(const Bitmap& image);
};

// The module's file name, beside the helper, and the function it exports: `const MediaReaders* (*)()`.
inline constexpr const char* mediaModuleFileName = "orrinel-extract-media.so";
inline constexpr const char* mediaReadersSymbol = "orrinel_media_readers";

} // namespace orrinel::extraction
