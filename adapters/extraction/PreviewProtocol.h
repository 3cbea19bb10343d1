#pragma once

#include "core/foundation/Expected.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the preview helper (`orrinel-preview`) hands back to the application: one frame of HelperProtocol.h on
// its standard output, whose bytes are "image <width> <height>\n" and then the pixels, or "failed\n" and a
// short reason. The application asks for a picture or a PDF page no larger than a bound and accepts nothing
// larger.
namespace orrinel::extraction {

enum class PreviewKind : uint8_t { picture, page };

std::string_view rawValue(PreviewKind kind);
std::optional<PreviewKind> previewKindFromRawValue(std::string_view raw);

// A decoded picture or page ready to show: 8-bit red, green, blue and alpha, rows packed with no padding.
struct PreviewImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    friend bool operator==(const PreviewImage&, const PreviewImage&) = default;
};

// The image, or why the file cannot be shown.
using PreviewResult = Expected<PreviewImage, std::string>;

// The frame's bytes for the result; an image whose pixels do not match its size goes as a failure.
std::string encodePreviewReply(const PreviewResult& result);

// The result a frame's bytes hold, or none when they are no reply of this form or the image exceeds the
// bound.
std::optional<PreviewResult> decodePreviewReply(std::string_view body, int maximumWidth, int maximumHeight);

// The longest reply an image within the bound can take, header included.
std::size_t maximumPreviewReplyBytes(int maximumWidth, int maximumHeight);

} // namespace orrinel::extraction
