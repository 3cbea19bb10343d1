#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The core's text layer over ICU: UTF-8 in, UTF-8 out, no locale anywhere.
// Invalid UTF-8 in the input is read as U+FFFD.
namespace orrinel::text {

bool isValidUtf8(std::string_view text);

// Unicode normalization forms.
std::string nfc(std::string_view text);
std::string nfd(std::string_view text);
bool isNfc(std::string_view text);

// Unicode default case mapping (full mapping, root locale: no Turkish dotless i).
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

struct FoldOptions {
    bool caseInsensitive = true;
    bool diacriticInsensitive = true;
    bool widthInsensitive = false;
};

// A comparison key: NFC, then case folding, removal of combining marks and width folding as asked.
std::string folded(std::string_view text, FoldOptions options = {});

// Names compared the way the file system rules want: NFC, then default lower case.
std::string foldedName(std::string_view name);
// foldedName(a) == foldedName(b), without building either when both are ASCII.
bool sameFoldedName(std::string_view a, std::string_view b);

// Compares many names with one: the one is folded once, and a pair of ASCII names is compared without
// folding.
class FoldedNameMatcher {
public:
    explicit FoldedNameMatcher(std::string_view name);
    // foldedName(other) == foldedName(name)
    bool matches(std::string_view other) const;

private:
    std::string m_name;
    bool m_isAscii;
    mutable std::optional<std::string> m_folded;
};

bool isAscii(std::string_view text);
// Lower case for the letters A to Z only; every other byte is kept.
constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Removes White_Space characters (line breaks included) from both ends.
std::string trimmed(std::string_view text);
std::string_view trimmedView(std::string_view text);
bool isBlank(std::string_view text);

// Extended grapheme clusters: what a person counts as one character.
std::size_t graphemeCount(std::string_view text);
std::string graphemePrefix(std::string_view text, std::size_t count);
std::vector<std::string_view> graphemes(std::string_view text);

// Pieces between characters that are neither letters nor digits; empty pieces dropped.
std::vector<std::string> words(std::string_view text);

// Code points.
std::u32string decode(std::string_view text);
std::string encode(std::u32string_view codePoints);
void appendCodePoint(std::string& out, char32_t codePoint);

// Character classes by Unicode general category or property.
bool isLetter(char32_t c); // L*
bool isDigit(char32_t c);  // Nd
bool isNumber(char32_t c); // N*
bool isMark(char32_t c);   // M*
bool isLetterOrDigit(char32_t c);
bool isWhiteSpace(char32_t c);  // White_Space, line breaks included
bool isNewline(char32_t c);     // LF, VT, FF, CR, NEL, LS, PS
bool isPunctuation(char32_t c); // P*
bool isSymbol(char32_t c);      // S*
bool isControl(char32_t c);     // Cc

} // namespace orrinel::text
