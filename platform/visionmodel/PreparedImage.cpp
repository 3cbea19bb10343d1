#include "platform/visionmodel/PreparedImage.h"

#include "core/foundation/Base64.h"
#include "core/foundation/Text.h"
#include "platform/files/ChunkedReader.h"

namespace orrinel::visionimage {
namespace {

constexpr std::size_t largestRawPicture = 32u << 20;

// A file read through its descriptor (/proc/self/fd/N) has no extension: its first bytes tell the common
// kinds apart.
std::string sniffedType(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xD8\xFF")) {
        return "image/jpeg";
    }
    if (bytes.starts_with("\x89PNG")) {
        return "image/png";
    }
    if (bytes.starts_with("GIF8")) {
        return "image/gif";
    }
    if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") {
        return "image/webp";
    }
    return "application/octet-stream";
}

std::string mediaType(const std::filesystem::path& file, std::string_view bytes) {
    std::string extension = text::lowercased(file.extension().string());
    if (!extension.empty()) {
        extension.erase(0, 1);
    }
    if (extension == "jpg" || extension == "jpeg") {
        return "image/jpeg";
    }
    if (extension.empty()) {
        return sniffedType(bytes);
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
    return PreparedImage{"data:" + mediaType(file, bytes) + ";base64," + base64::encode(bytes), 0, 0, false};
}

} // namespace orrinel::visionimage
