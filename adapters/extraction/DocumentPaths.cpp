#include "adapters/extraction/DocumentPaths.h"

#include "core/foundation/Text.h"
#include "platform/files/FileDescriptor.h"
#include "platform/pdf/PdfDocument.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace orrinel::extraction {
namespace {

std::string fileName(const OpenedFile& file) {
    return file.url().filename().string();
}

// poppler ends a page's text with its own line and page terminators; they are layout, not the page's words.
std::string withoutPageTerminator(std::string text) {
    while (!text.empty() && (text.back() == '\f' || text.back() == '\n')) {
        text.pop_back();
    }
    return text;
}

std::string latin1ToUtf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char byte : bytes) {
        text::appendCodePoint(out, byte);
    }
    return out;
}

} // namespace

std::string firstCharacters(const std::string& text, std::size_t limit) {
    // No more code points than the limit means no more characters either: the grapheme rules (and the break
    // data they load) are needed only for a long text.
    std::size_t codePoints = 0;
    for (unsigned char byte : text) {
        codePoints += (byte & 0xC0) != 0x80;
    }
    return codePoints <= limit ? text : text::graphemePrefix(text, limit);
}

std::optional<std::string> keptText(const std::string& text) {
    if (text::isBlank(text)) {
        return std::nullopt;
    }
    return firstCharacters(text, textLimit);
}

std::filesystem::path readablePath(const OpenedFile& file) {
    return platform::readablePath(file.descriptor(), file.url());
}

Expected<ExtractedContent, ExtractionError> extractPDF(const OpenedFile& file,
                                                       const TextRecognition& recogniseText) {
    auto document = PdfDocument::open(readablePath(file));
    if (!document) {
        return unexpected(ExtractionError::unreadable(fileName(file)));
    }
    if (document->isLocked() && !document->unlockWithEmptyPassword()) {
        return unexpected(ExtractionError::encrypted());
    }

    ExtractedContent content;
    content.sourceFilename = fileName(file);
    const std::pair<const char*, MetadataKey> attributes[] = {
        {"Title", MetadataKey::title},       {"Author", MetadataKey::author},
        {"Subject", MetadataKey::subject},   {"Creator", MetadataKey::creator},
        {"Producer", MetadataKey::producer},
    };
    for (const auto& [entry, key] : attributes) {
        if (auto value = document->infoText(entry)) {
            content.metadata[key] = *value;
        }
    }
    if (auto keywords = document->keywords(); keywords && !keywords->empty()) {
        std::string joined;
        for (const auto& keyword : *keywords) {
            joined += (joined.empty() ? "" : ", ") + keyword;
        }
        content.metadata[MetadataKey::keywords] = joined;
    }
    content.capturedAt = document->creationDate();
    content.pageCount = document->pageCount();

    std::string text;
    for (int index = 0; index < std::min(document->pageCount(), pagesRead); ++index) {
        auto page = document->pageText(index);
        if (!page) {
            continue;
        }
        std::string pageText = withoutPageTerminator(std::move(*page));
        if (!text::isBlank(pageText)) {
            text += pageText + "\n";
        }
    }
    if (text::isBlank(text) && recogniseText) {
        // A scan: read what page 1 shows. A failure here only means there is no text.
        if (auto bitmap = document->renderPage(0, recognitionWidth, recognitionHeight)) {
            if (auto recognised = recogniseText(*bitmap)) {
                text = *recognised;
            }
        }
    }
    content.text = keptText(text);
    return content;
}

Expected<ExtractedContent, ExtractionError> extractText(const OpenedFile& file) {
    const std::filesystem::path readable = readablePath(file);
    std::ifstream in(readable, std::ios::binary);
    std::error_code error;
    if (!in || std::filesystem::is_directory(readable, error)) {
        return unexpected(ExtractionError::unreadable(fileName(file)));
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return unexpected(ExtractionError::unreadable(fileName(file)));
    }
    ExtractedContent content;
    content.sourceFilename = fileName(file);
    content.text = keptText(text::isValidUtf8(bytes) ? bytes : latin1ToUtf8(bytes));
    return content;
}

} // namespace orrinel::extraction
