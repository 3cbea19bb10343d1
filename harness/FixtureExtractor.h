#pragma once

#include "core/naming/ContentExtractor.h"

#include <map>
#include <string>

namespace orrinel {

// The content extractor answering from tables by file name: recorded contents and recorded failures.
// Immutable once made, so any thread may ask it.
class FixtureExtractor final : public ContentExtractor {
public:
    using Contents = std::map<std::string, ExtractedContent>;
    using Failures = std::map<std::string, ExtractionError>;

    // Names are compared as text: letter case counts, canonically equivalent spellings are one name.
    FixtureExtractor(const Contents& table, const Failures& failures);

    // By the file's name alone: a recorded failure first, then recorded content; the kind is not consulted.
    Expected<ExtractedContent, ExtractionError> extract(const OpenedFile& file, FileKind kind,
                                                        std::stop_token stop) override;
    using ContentExtractor::extract;

    const Contents& table() const { return m_table; }
    const Failures& failures() const { return m_failures; }

private:
    Contents m_table;    // keys in composed form
    Failures m_failures; // keys in composed form
};

} // namespace orrinel
