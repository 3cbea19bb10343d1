#include "core/foundation/Regex.h"

#include "core/foundation/IcuBridge.h"

#include <unicode/regex.h>
#include <unicode/utext.h>

#include <cstdio>
#include <cstdlib>

namespace orrinel {
namespace {

uint32_t icuFlags(unsigned options) {
    uint32_t flags = 0;
    if (options & Regex::caseInsensitive) {
        flags |= UREGEX_CASE_INSENSITIVE;
    }
    if (options & Regex::multiline) {
        flags |= UREGEX_MULTILINE;
    }
    if (options & Regex::dotMatchesAll) {
        flags |= UREGEX_DOTALL;
    }
    if (options & Regex::unicodeWordBoundaries) {
        flags |= UREGEX_UWORD;
    }
    return flags;
}

// A matcher bound to UTF-8 text; the UText keeps offsets in bytes of that text.
class BoundMatcher {
public:
    BoundMatcher(const icu::RegexPattern& pattern, std::string_view text) {
        UErrorCode status = U_ZERO_ERROR;
        m_text = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
        m_matcher.reset(pattern.matcher(status));
        if (m_matcher) {
            m_matcher->reset(m_text);
        }
    }
    ~BoundMatcher() {
        m_matcher.reset();
        utext_close(m_text);
    }
    BoundMatcher(const BoundMatcher&) = delete;
    BoundMatcher& operator=(const BoundMatcher&) = delete;

    icu::RegexMatcher* operator->() { return m_matcher.get(); }
    explicit operator bool() const { return m_matcher != nullptr; }

private:
    UText* m_text = nullptr;
    std::unique_ptr<icu::RegexMatcher> m_matcher;
};

} // namespace

std::string_view Regex::Match::group(std::size_t index) const {
    if (index >= m_groups.size() || !m_groups[index]) {
        return {};
    }
    return m_text.substr(m_groups[index]->begin, m_groups[index]->length());
}

std::optional<Regex::Span> Regex::Match::groupSpan(std::size_t index) const {
    if (index >= m_groups.size()) {
        return std::nullopt;
    }
    return m_groups[index];
}

bool Regex::Match::hasGroup(std::size_t index) const {
    return index < m_groups.size() && m_groups[index].has_value();
}

std::optional<Regex> Regex::compile(std::string_view pattern, unsigned options) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::shared_ptr<const icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icu_bridge::toUnicode(pattern), icuFlags(options), parseError, status));
    if (U_FAILURE(status) || !compiled) {
        return std::nullopt;
    }
    Regex regex;
    regex.m_pattern = std::move(compiled);
    return regex;
}

Regex::Regex(std::string_view pattern, unsigned options) {
    auto compiled = compile(pattern, options);
    if (!compiled) {
        std::fprintf(stderr, "invalid regular expression: %.*s\n", static_cast<int>(pattern.size()),
                     pattern.data());
        std::abort();
    }
    m_pattern = std::move(compiled->m_pattern);
}

bool Regex::search(std::string_view text) const {
    return firstMatch(text).has_value();
}

bool Regex::matchesWhole(std::string_view text) const {
    BoundMatcher matcher(*m_pattern, text);
    UErrorCode status = U_ZERO_ERROR;
    return matcher && matcher->matches(status) && U_SUCCESS(status);
}

namespace {

Regex::Match::Groups readGroups(icu::RegexMatcher& matcher) {
    UErrorCode status = U_ZERO_ERROR;
    Regex::Match::Groups groups;
    const int32_t count = matcher.groupCount();
    groups.reserve(static_cast<std::size_t>(count) + 1);
    for (int32_t g = 0; g <= count; ++g) {
        const int64_t begin = matcher.start64(g, status);
        const int64_t end = matcher.end64(g, status);
        if (begin < 0 || U_FAILURE(status)) {
            groups.emplace_back(std::nullopt);
        } else {
            groups.emplace_back(Regex::Span{static_cast<std::size_t>(begin), static_cast<std::size_t>(end)});
        }
    }
    return groups;
}

} // namespace

std::optional<Regex::Match> Regex::firstMatch(std::string_view text, std::size_t from) const {
    if (from > text.size()) {
        return std::nullopt;
    }
    BoundMatcher matcher(*m_pattern, text);
    UErrorCode status = U_ZERO_ERROR;
    if (!matcher || !matcher->find(static_cast<int64_t>(from), status) || U_FAILURE(status)) {
        return std::nullopt;
    }
    return Match(text, readGroups(*matcher.operator->()));
}

std::vector<Regex::Match> Regex::allMatches(std::string_view text) const {
    std::vector<Match> out;
    BoundMatcher matcher(*m_pattern, text);
    if (!matcher) {
        return out;
    }
    UErrorCode status = U_ZERO_ERROR;
    // find() without a start goes on after the previous match and steps over empty matches itself.
    while (matcher->find(status) && U_SUCCESS(status)) {
        out.emplace_back(text, readGroups(*matcher.operator->()));
    }
    return out;
}

namespace {

// Expands $N and \x in an ICU-style replacement template.
std::string expandTemplate(const Regex::Match& match, std::string_view replacement) {
    std::string out;
    for (std::size_t i = 0; i < replacement.size(); ++i) {
        const char c = replacement[i];
        if (c == '\\' && i + 1 < replacement.size()) {
            out.push_back(replacement[++i]);
        } else if (c == '$' && i + 1 < replacement.size() && replacement[i + 1] >= '0' &&
                   replacement[i + 1] <= '9') {
            std::size_t index = 0;
            while (i + 1 < replacement.size() && replacement[i + 1] >= '0' && replacement[i + 1] <= '9') {
                index = index * 10 + static_cast<std::size_t>(replacement[++i] - '0');
            }
            out.append(match.group(index));
        } else {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace

std::string Regex::replaceAll(std::string_view text, std::string_view replacement) const {
    return replaceAll(text, [&](const Match& match) { return expandTemplate(match, replacement); });
}

std::string Regex::replaceAll(std::string_view text,
                              const std::function<std::string(const Match&)>& replacer) const {
    std::string out;
    std::size_t copied = 0;
    for (const Match& match : allMatches(text)) {
        const Span span = match.span();
        out.append(text.substr(copied, span.begin - copied));
        out.append(replacer(match));
        copied = span.end;
    }
    out.append(text.substr(copied));
    return out;
}

} // namespace orrinel
