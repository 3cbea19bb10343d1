#include "harness/FixtureExtractor.h"

#include "core/foundation/Text.h"

namespace orrinel {

FixtureExtractor::FixtureExtractor(const Contents& table, const Failures& failures) {
    for (const auto& [name, content] : table) {
        m_table.try_emplace(text::nfc(name), content);
    }
    for (const auto& [name, failure] : failures) {
        m_failures.try_emplace(text::nfc(name), failure);
    }
}

Expected<ExtractedContent, ExtractionError> FixtureExtractor::extract(const OpenedFile& file, FileKind,
                                                                      std::stop_token) {
    const std::string name = file.url().filename().string();
    const std::string key = text::nfc(name);
    if (const auto failure = m_failures.find(key); failure != m_failures.end()) {
        return unexpected(failure->second);
    }
    if (const auto content = m_table.find(key); content != m_table.end()) {
        return content->second;
    }
    return unexpected(ExtractionError::unreadable("no fixture for " + name));
}

} // namespace orrinel
