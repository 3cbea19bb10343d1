#pragma once

#include <unicode/uversion.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

namespace orrinel {

// An ICU regular expression over UTF-8 text, compiled once and shared between threads.
// Offsets are byte offsets into the UTF-8 text that was searched.
class Regex {
public:
    enum Options : unsigned {
        none = 0,
        caseInsensitive = 1u << 0,
        multiline = 1u << 1,     // ^ and $ match at line ends
        dotMatchesAll = 1u << 2, // . matches line breaks
        unicodeWordBoundaries = 1u << 3,
    };

    struct Span {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::size_t length() const { return end - begin; }
    };

    class Match {
    public:
        using Groups = std::vector<std::optional<Span>>;
        Match(std::string_view text, Groups groups) : m_text(text), m_groups(std::move(groups)) {}

        Span span() const { return m_groups.front().value(); }
        // Text of a capture group; empty when the group took no part in the match.
        std::string_view group(std::size_t index = 0) const;
        std::optional<Span> groupSpan(std::size_t index) const;
        bool hasGroup(std::size_t index) const;
        std::size_t groupCount() const { return m_groups.size() - 1; }

    private:
        std::string_view m_text;
        Groups m_groups;
    };

    // Patterns are constants of the program: an invalid one is a programming error and aborts.
    explicit Regex(std::string_view pattern, unsigned options = none);
    static std::optional<Regex> compile(std::string_view pattern, unsigned options = none);

    // True when the pattern matches anywhere in the text.
    bool search(std::string_view text) const;
    // True when the pattern matches the whole text.
    bool matchesWhole(std::string_view text) const;
    std::optional<Match> firstMatch(std::string_view text, std::size_t from = 0) const;
    std::vector<Match> allMatches(std::string_view text) const;
    // Replacement text uses $1 for groups and \$ for a dollar sign.
    std::string replaceAll(std::string_view text, std::string_view replacement) const;
    std::string replaceAll(std::string_view text,
                           const std::function<std::string(const Match&)>& replacer) const;

private:
    Regex() = default;
    std::shared_ptr<const icu::RegexPattern> m_pattern;
};

} // namespace orrinel
