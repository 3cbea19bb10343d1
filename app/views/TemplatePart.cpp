/*
 * Turns a template's text into a list of parts and back. Parsing walks the text once, gathering
 * characters in a literal buffer or, while a brace is open, in an optional name buffer whose
 * presence marks that state. The round trip is not exact: blanks around literals are dropped, and
 * one space is put between parts.
 */
#include "app/views/TemplatePart.h"

#include "core/foundation/Text.h"

#include <optional>

namespace orrinel {

std::string TemplatePart::text() const {
    if (isToken()) {
        return tokenValue().placeholder();
    }
    return std::get<std::string>(m_value);
}

std::vector<TemplatePart> TemplatePart::parse(std::string_view templateText) {
    std::vector<TemplatePart> parts;
    std::string literal;
    std::optional<std::string> name;

    const auto flushLiteral = [&] {
        std::string trimmed = text::trimmed(literal);
        if (!trimmed.empty()) {
            parts.push_back(TemplatePart::literal(std::move(trimmed)));
        }
        literal.clear();
    };

    // Whole user-perceived characters, so that a brace carrying a combining mark is no brace.
    for (const std::string_view character : text::graphemes(templateText)) {
        if (character == "{") {
            flushLiteral();
            // A second "{" restarts the name, so "{a{sender}" loses the "a" and reads only
            // "sender".
            name = std::string();
        } else if (character == "}") {
            if (!name) {
                continue;
            }
            const std::string trimmed = text::trimmed(*name);
            if (const auto token = NameToken::fromRawValue(text::lowercased(trimmed))) {
                parts.push_back(TemplatePart::token(*token));
            } else if (!trimmed.empty()) {
                // The untrimmed name goes back in, so an unknown "{ Foo }" keeps its case and
                // blanks; "{ }" yields no part.
                parts.push_back(TemplatePart::literal("{" + *name + "}"));
            }
            name.reset();
        } else if (name) {
            name->append(character);
        } else {
            literal.append(character);
        }
    }
    flushLiteral();
    return parts;
}

std::string TemplatePart::serialise(const std::vector<TemplatePart>& parts) {
    std::string result;
    for (const auto& part : parts) {
        if (!result.empty()) {
            result += ' ';
        }
        result += part.text();
    }
    return result;
}

} // namespace orrinel
