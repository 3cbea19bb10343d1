#include "adapters/extraction/PreviewProtocol.h"

#include "core/foundation/Numbers.h"

namespace orrinel::extraction {
namespace {

constexpr std::string_view imageTag = "image ";
constexpr std::string_view failedTag = "failed\n";
// The header of an image reply: the tag, two numbers of at most ten digits, a space and a newline.
constexpr std::size_t maximumHeaderBytes = 32;
// Reasons are a line of text; anything longer is cut.
constexpr std::size_t maximumReasonBytes = 1024;

std::size_t pixelBytes(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

} // namespace

std::string_view rawValue(PreviewKind kind) {
    return kind == PreviewKind::picture ? "picture" : "page";
}

std::optional<PreviewKind> previewKindFromRawValue(std::string_view raw) {
    if (raw == "picture") {
        return PreviewKind::picture;
    }
    if (raw == "page") {
        return PreviewKind::page;
    }
    return std::nullopt;
}

std::string encodePreviewReply(const PreviewResult& result) {
    std::string failed(failedTag);
    if (!result) {
        return failed.append(result.error(), 0, maximumReasonBytes);
    }
    const PreviewImage& image = *result;
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != pixelBytes(image.width, image.height)) {
        return failed.append("The picture came out malformed.");
    }
    std::string body(imageTag);
    body += std::to_string(image.width) + " " + std::to_string(image.height) + "\n";
    body.append(reinterpret_cast<const char*>(image.pixels.data()), image.pixels.size());
    return body;
}

std::optional<PreviewResult> decodePreviewReply(std::string_view body, int maximumWidth, int maximumHeight) {
    if (body.starts_with(failedTag)) {
        body.remove_prefix(failedTag.size());
        if (body.size() > maximumReasonBytes) {
            return std::nullopt;
        }
        return PreviewResult(unexpected(std::string(body)));
    }
    if (!body.starts_with(imageTag)) {
        return std::nullopt;
    }
    const auto lineEnd = body.find('\n');
    if (lineEnd == std::string_view::npos || lineEnd > maximumHeaderBytes) {
        return std::nullopt;
    }
    const std::string_view size = body.substr(imageTag.size(), lineEnd - imageTag.size());
    const auto space = size.find(' ');
    if (space == std::string_view::npos) {
        return std::nullopt;
    }
    const auto width = numbers::parseInt(size.substr(0, space));
    const auto height = numbers::parseInt(size.substr(space + 1));
    if (!width || !height || *width <= 0 || *height <= 0 || *width > maximumWidth ||
        *height > maximumHeight) {
        return std::nullopt;
    }
    const std::string_view pixels = body.substr(lineEnd + 1);
    PreviewImage image;
    image.width = static_cast<int>(*width);
    image.height = static_cast<int>(*height);
    if (pixels.size() != pixelBytes(image.width, image.height)) {
        return std::nullopt;
    }
    image.pixels.assign(pixels.begin(), pixels.end());
    return PreviewResult(std::move(image));
}

std::size_t maximumPreviewReplyBytes(int maximumWidth, int maximumHeight) {
    return maximumHeaderBytes + std::max(maximumReasonBytes + failedTag.size(),
                                         pixelBytes(std::max(maximumWidth, 0), std::max(maximumHeight, 0)));
}

} // namespace orrinel::extraction
