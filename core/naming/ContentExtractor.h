#pragma once

#include "core/foundation/Expected.h"
#include "core/naming/ExtractedContent.h"
#include "core/naming/ExtractionError.h"
#include "core/naming/FileKind.h"
#include "core/naming/OpenedFile.h"

#include <filesystem>
#include <stop_token>

namespace orrinel {

// Reads what a file holds: its text, metadata, dates and what a picture shows.
class ContentExtractor {
public:
    virtual ~ContentExtractor() = default;

    // Blocks until the file is read, through its descriptor when it has one. The result's sourceFilename is
    // the file's name. A stop asked for while it reads ends the reading at once, with an error. Called from
    // the rename engine's worker, so implementations must be safe to call from any thread.
    virtual Expected<ExtractedContent, ExtractionError> extract(const OpenedFile& file, FileKind kind,
                                                                std::stop_token stop) = 0;

    // A file known by its path alone, read to the end: for tools and tests that hand a file over directly.
    Expected<ExtractedContent, ExtractionError> extract(const std::filesystem::path& file, FileKind kind) {
        return extract(OpenedFile(file), kind, {});
    }
};

} // namespace orrinel
