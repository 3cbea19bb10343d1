#pragma once

#include "core/foundation/Expected.h"
#include "core/naming/ExtractedContent.h"
#include "core/naming/ExtractionError.h"
#include "core/naming/OpenedFile.h"
#include "platform/bitmap/Bitmap.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// The PDF and plain-text paths of the content extractor. They depend on poppler alone, so that the extraction
// helper can read a born-digital PDF without loading text recognition; a scanned page reaches the recogniser
// through the function it is given.
namespace orrinel::extraction {

// The most characters (extended grapheme clusters) of text kept from one file.
inline constexpr std::size_t textLimit = 2000;
// Only these first pages of a PDF are read.
inline constexpr int pagesRead = 3;
// Page 1 of a PDF without text is rendered at this size for text recognition.
inline constexpr int recognitionWidth = 1240;
inline constexpr int recognitionHeight = 1754;

using TextRecognition = std::function<Expected<std::string, ExtractionError>(const Bitmap&)>;

// The first `limit` characters (extended grapheme clusters) of a UTF-8 text.
std::string firstCharacters(const std::string& text, std::size_t limit);

// The text rule: a text that holds nothing once trimmed is absent; otherwise its first 2000 characters,
// untrimmed.
std::optional<std::string> keptText(const std::string& text);

// Where every reader of a file opens it: the path of its descriptor in /proc, which leads to the very file
// that was opened whatever became of its name since (never to another file under that name), or, for a file
// known by its path alone, that path.
std::filesystem::path readablePath(const OpenedFile& file);

// Fails with `unreadable` (the file's name) or `encrypted`.
Expected<ExtractedContent, ExtractionError> extractPDF(const OpenedFile& file,
                                                       const TextRecognition& recogniseText);

// UTF-8, else ISO Latin 1; fails with `unreadable` (the file's name) only when the file cannot be read.
Expected<ExtractedContent, ExtractionError> extractText(const OpenedFile& file);

} // namespace orrinel::extraction
