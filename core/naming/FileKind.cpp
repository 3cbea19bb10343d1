#include "core/naming/FileKind.h"

#include "core/foundation/RawValue.h"
#include "core/foundation/Text.h"

namespace orrinel {
namespace {

using ExtensionSet = std::set<std::string, std::less<>>;

// The position of the dot that starts the extension, or npos when the name has none.
std::size_t extensionDot(const std::string& composed) {
    const std::size_t dot = composed.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        return std::string::npos;
    }
    return dot;
}

} // namespace

std::string fileExtension(std::string_view name) {
    const std::string composed = text::nfc(name);
    const std::size_t dot = extensionDot(composed);
    return dot == std::string::npos ? std::string() : composed.substr(dot + 1);
}

std::string fileStem(std::string_view name) {
    std::string composed = text::nfc(name);
    const std::size_t dot = extensionDot(composed);
    if (dot != std::string::npos) {
        composed.resize(dot);
    }
    return composed;
}

const ExtensionSet& FileKind::pdfExtensions() {
    static const ExtensionSet set{"pdf"};
    return set;
}

const ExtensionSet& FileKind::textExtensions() {
    static const ExtensionSet set{"txt", "md",   "markdown", "rtf",  "csv", "tsv",
                                  "log", "json", "xml",      "yaml", "yml"};
    return set;
}

const ExtensionSet& FileKind::imageExtensions() {
    static const ExtensionSet set{"png", "jpg", "jpeg", "heic", "heif", "gif", "tiff", "tif", "bmp", "webp"};
    return set;
}

const ExtensionSet& FileKind::videoExtensions() {
    static const ExtensionSet set{"mov", "mp4", "m4v", "avi", "mkv", "webm", "mpg", "mpeg"};
    return set;
}

const ExtensionSet& FileKind::knownExtensions() {
    static const ExtensionSet set = [] {
        ExtensionSet all;
        for (const auto* part :
             {&pdfExtensions(), &textExtensions(), &imageExtensions(), &videoExtensions()}) {
            all.insert(part->begin(), part->end());
        }
        return all;
    }();
    return set;
}

const std::vector<std::string>& FileKind::screenshotPrefixes() {
    static const std::vector<std::string> prefixes{
        "screenshot",
        "screen shot",
        "screen recording",
        "bildschirmfoto",
        "bildschirmaufnahme",
        "capture d\u2019\u00e9cran",
        "capture d'\u00e9cran",
        "capture d\u00e9cran",
        "cleanshot",
        "shottr",
        "monosnap",
    };
    return prefixes;
}

const std::array<FileKind, 6>& FileKind::allCases() {
    static const std::array<FileKind, 6> cases{pdf, text, image, screenshot, video, other};
    return cases;
}

std::string_view FileKind::rawValue() const {
    switch (m_value) {
    case pdf:
        return "pdf";
    case text:
        return "text";
    case image:
        return "image";
    case screenshot:
        return "screenshot";
    case video:
        return "video";
    case other:
        break;
    }
    return "other";
}

std::optional<FileKind> FileKind::fromRawValue(std::string_view raw) {
    return caseWithRawValue<FileKind>(raw);
}

bool FileKind::isScreenshotName(std::string_view name) {
    const std::string stem = text::nfc(text::lowercased(fileStem(name)));
    for (const std::string& prefix : screenshotPrefixes()) {
        if (stem.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

FileKind FileKind::fromFileName(std::string_view name) {
    const std::string extension = text::lowercased(fileExtension(name));
    if (pdfExtensions().contains(extension)) {
        return pdf;
    }
    if (textExtensions().contains(extension)) {
        return text;
    }
    if (videoExtensions().contains(extension)) {
        return video;
    }
    if (imageExtensions().contains(extension)) {
        return isScreenshotName(name) ? screenshot : image;
    }
    return other;
}

} // namespace orrinel
