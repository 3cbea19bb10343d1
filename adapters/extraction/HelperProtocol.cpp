#include "adapters/extraction/HelperProtocol.h"

#include <charconv>

namespace orrinel::extraction {
namespace {

// Enough digits for any length either side accepts.
constexpr std::size_t maximumLengthDigits = 10;

constexpr std::string_view descriptorSource = "descriptor";
constexpr std::string_view pathSource = "path";

} // namespace

std::string frame(std::string_view body) {
    std::string framed = std::to_string(body.size());
    framed += '\n';
    framed += body;
    return framed;
}

Frame readFrame(std::string_view received, std::size_t maximumBody) {
    auto end = received.find('\n');
    std::string_view digits = received.substr(0, std::min(end, received.size()));
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return {Frame::Status::malformed, {}, 0};
        }
    }
    if (end == std::string_view::npos) {
        return {digits.size() > maximumLengthDigits ? Frame::Status::malformed : Frame::Status::incomplete,
                {},
                0};
    }
    if (digits.empty() || digits.size() > maximumLengthDigits) {
        return {Frame::Status::malformed, {}, 0};
    }
    std::size_t length = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), length);
    if (length > maximumBody) {
        return {Frame::Status::tooLong, {}, 0};
    }
    if (received.size() - end - 1 < length) {
        return {Frame::Status::incomplete, {}, 0};
    }
    return {Frame::Status::complete, received.substr(end + 1, length), end + 1 + length};
}

std::string encodeRequest(const std::filesystem::path& file, FileKind kind, bool withDescriptor) {
    std::string body(kind.rawValue());
    body += '\n';
    body += withDescriptor ? descriptorSource : pathSource;
    body += '\n';
    body += file.native();
    return frame(body);
}

std::optional<Request> decodeRequest(std::string_view body) {
    const auto kindEnd = body.find('\n');
    if (kindEnd == std::string_view::npos) {
        return std::nullopt;
    }
    const auto sourceEnd = body.find('\n', kindEnd + 1);
    if (sourceEnd == std::string_view::npos) {
        return std::nullopt;
    }
    auto kind = FileKind::fromRawValue(body.substr(0, kindEnd));
    const auto source = body.substr(kindEnd + 1, sourceEnd - kindEnd - 1);
    auto file = body.substr(sourceEnd + 1);
    if (!kind || (source != descriptorSource && source != pathSource) || file.empty() ||
        file.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    return Request{*kind, std::filesystem::path(std::string(file)), source == descriptorSource};
}

} // namespace orrinel::extraction
