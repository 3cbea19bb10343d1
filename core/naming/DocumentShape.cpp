#include "core/naming/DocumentShape.h"

#include "core/foundation/Numbers.h"
#include "core/foundation/RawValue.h"
#include "core/foundation/Text.h"
#include "core/naming/Words.h"

#include <algorithm>

namespace orrinel {
namespace {

constexpr std::size_t evidencePrefix = 600;

// A plain C-style reading of the proposed amount, with a decimal comma taken as a point; grouping marks make
// it unreadable on purpose, and the amount need not occur in the text.
bool hasPositiveAmount(const std::map<NameToken, std::string>& values) {
    const auto it = values.find(NameToken::amount);
    if (it == values.end()) {
        return false;
    }
    std::string amount = text::trimmed(it->second);
    const std::u32string chars = text::decode(amount);
    if (amount.empty() || std::none_of(chars.begin(), chars.end(), text::isDigit)) {
        return false;
    }
    std::replace(amount.begin(), amount.end(), ',', '.');
    std::string_view number = amount;
    // The C reading takes a leading "+"; the locale-free one does not.
    if (number.size() > 1 && number.front() == '+' && number[1] != '-' && number[1] != '+') {
        number.remove_prefix(1);
    }
    const auto read = numbers::parseDouble(number);
    return read && *read > 0;
}

} // namespace

std::optional<DocumentShape> DocumentShape::fromRawValue(std::string_view raw) {
    return caseWithRawValue<DocumentShape>(raw);
}

const std::array<DocumentShape, 2>& DocumentShape::allCases() {
    static const std::array<DocumentShape, 2> cases = {receipt, general};
    return cases;
}

std::string_view DocumentShape::rawValue() const {
    return m_value == receipt ? "receipt" : "general";
}

const std::set<std::string, std::less<>>& DocumentShape::receiptWords() {
    static const std::set<std::string, std::less<>> words = {
        "receipt",  "invoice",  "bill",     "billing",   "payment", "paid",           "subtotal", // English
        "rechnung", "quittung", "beleg",    "zahlung",   "bezahlt", "rechnungsdatum",             // German
        "facture",  "recu",     "paiement", "quittance",                                          // French
    };
    return words;
}

DocumentShape DocumentShape::classify(const ExtractedContent& content,
                                      const std::map<NameToken, std::string>* values) {
    if (!values) {
        return general;
    }
    int score = hasPositiveAmount(*values) ? 2 : 0;

    std::vector<std::string> parts;
    if (const auto title = values->find(NameToken::title); title != values->end()) {
        parts.push_back(title->second);
    }
    if (const auto subject = values->find(NameToken::subject); subject != values->end()) {
        parts.push_back(subject->second);
    }
    if (content.text) {
        parts.push_back(text::graphemePrefix(*content.text, evidencePrefix));
    }
    std::string evidence;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            evidence += ' ';
        }
        evidence += parts[i];
    }
    const auto pieces = alphanumericPieces(text::folded(evidence));
    const std::set<std::string, std::less<>> words(pieces.begin(), pieces.end());
    const auto found = std::count_if(receiptWords().begin(), receiptWords().end(),
                                     [&](const std::string& word) { return words.contains(word); });
    if (found >= 1) {
        ++score;
    }
    if (found >= 3) {
        ++score;
    }
    return score >= 3 ? receipt : general;
}

} // namespace orrinel
