#pragma once

#include "core/foundation/Date.h"
#include "core/foundation/Expected.h"
#include "core/naming/ExtractedContent.h"
#include "core/naming/ExtractionError.h"
#include "core/naming/OpenedFile.h"
#include "platform/bitmap/Bitmap.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The paths of the content extractor that need text recognition, image analysis or movie metadata: the image
// and screenshot path, the video path, and recognising the text of a rendered page.
namespace orrinel::extraction {

// Recognition languages in order of preference.
inline constexpr std::array<std::string_view, 4> recognitionLanguages = {"de-CH", "de-DE", "fr-CH", "en-US"};

// Pictures are read from a grey copy no longer than this on its longer side. A page photographed whole at
// 12 megapixels keeps text of ordinary size readable at this size, while text recognition over a finely
// textured photo (foliage, gravel) stays well under a second instead of many.
inline constexpr int recognitionSize = 1600;

// What one look at a picture found.
struct Looked {
    std::optional<std::string> text; // recognised lines joined by "\n"; absent when there was none
    std::vector<std::string> labels; // scene labels
    std::optional<int> faces;        // the larger of the face and the people counts; absent when neither ran

    friend bool operator==(const Looked&, const Looked&) = default;
};

// The recognised lines joined by "\n" (empty when there are none); fails with `unreadable` and the reason.
Expected<std::string, ExtractionError> recogniseText(const Bitmap& image);

// Text recognition, classification, and face and people detection over one picture. Never fails: an analysis
// that cannot run contributes nothing.
Looked look(const Bitmap& image);

// "yyyy:MM:dd HH:mm:ss", taken as a time in the machine's current time zone; none for any other text.
std::optional<Date> parseExifDate(std::string_view text);

// Fails with `unreadable` (the file's name) when the file's first image cannot be decoded.
// Read through the file's descriptor when it has one (`readablePath`), as every reader here is.
Expected<ExtractedContent, ExtractionError> extractImage(const OpenedFile& file);

// Never fails: a file that is no movie gives its name and nothing else.
ExtractedContent extractVideo(const OpenedFile& file);

} // namespace orrinel::extraction
