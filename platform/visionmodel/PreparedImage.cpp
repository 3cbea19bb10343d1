#include "platform/visionmodel/PreparedImage.h"

#include "core/foundation/Base64.h"
#include "core/foundation/Text.h"
#include "platform/files/ChunkedReader.h"

namespace orrinel::visionimage {
namespace {

constexpr std::size_t largestRawPicture = 32u << 20;

std::string mediaType(const std::filesystem::path& file) {
    std::string extension = text::lowercased(file.extension().string());
    if (!extension.empty()) {
        extension.erase(0, 1);
    }
    if (extension == "jpg" || extension == "jpeg") {
        return "image/jpeg";
    }
    if (extension.empty()) {
        return "application/octet-stream";
    }
    return "image/" + extension;
}

} // namespace

std::optional<PreparedImage> PreparedImage::asItIs(const std::filesystem::path& file) {
    std::string bytes;
    bool tooLarge = false;
    const std::error_code error = platform::readInChunks(file.string(), [&](std::string_view chunk) {
        if (bytes.size() + chunk.size() > largestRawPicture) {
            tooLarge = true;
            return;
        }
        bytes.append(chunk);
    });
    if (error || tooLarge) {
        return std::nullopt;
    }
    return PreparedImage{"data:" + mediaType(file) + ";base64," + base64::encode(bytes), 0, 0, false};
}

} // namespace orrinel::visionimage
