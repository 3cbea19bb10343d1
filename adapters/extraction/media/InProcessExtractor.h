#pragma once

#include "core/naming/ContentExtractor.h"

namespace orrinel {

// Every path of the content extractor run in the calling process, with no time limit and no way to stop it:
// what the extraction helper does inside its own process, and a way to exercise the paths directly.
class InProcessExtractor final : public ContentExtractor {
public:
    Expected<ExtractedContent, ExtractionError> extract(const OpenedFile& file, FileKind kind,
                                                        std::stop_token stop) override;
    using ContentExtractor::extract;
};

} // namespace orrinel
