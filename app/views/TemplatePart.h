#pragma once

#include "core/naming/NameToken.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orrinel {

// One chip of the template editor: a placeholder or a piece of literal text.
class TemplatePart {
public:
    static TemplatePart token(NameToken token) { return TemplatePart(token); }
    static TemplatePart literal(std::string text) { return TemplatePart(std::move(text)); }

    bool isToken() const { return std::holds_alternative<NameToken>(m_value); }
    // Only for a token.
    NameToken tokenValue() const { return std::get<NameToken>(m_value); }
    // The text a chip shows: the placeholder ("{sender}") or the literal as it is.
    std::string text() const;

    // The editor's own lenient reading of a template: never fails. Placeholders are matched without regard
    // to case or surrounding white space; an unknown name in braces stays as literal text; a stray "}" and
    // an unclosed "{" with what follows it are dropped; literal text is trimmed at both ends.
    static std::vector<TemplatePart> parse(std::string_view templateText);
    // Every part as its text, joined with one space.
    static std::string serialise(const std::vector<TemplatePart>& parts);

    friend bool operator==(const TemplatePart&, const TemplatePart&) = default;

private:
    explicit TemplatePart(NameToken token) : m_value(token) {}
    explicit TemplatePart(std::string text) : m_value(std::move(text)) {}

    std::variant<NameToken, std::string> m_value;
};

} // namespace orrinel

template <> struct std::hash<orrinel::TemplatePart> {
    std::size_t operator()(const orrinel::TemplatePart& part) const noexcept {
        if (part.isToken()) {
            return std::hash<orrinel::NameToken>()(part.tokenValue());
        }
        return std::hash<std::string>()(part.text()) ^ 0x9e3779b97f4a7c15ULL;
    }
};
