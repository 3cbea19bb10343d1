#include "core/foundation/Text.h"

#include "core/foundation/IcuBridge.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace orrinel::text {
namespace {

using icu_bridge::toUnicode;
using icu_bridge::toUtf8;

const icu::Normalizer2& nfcNormalizer() {
    UErrorCode status = U_ZERO_ERROR;
    static const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    return *normalizer;
}

const icu::Normalizer2& nfdNormalizer() {
    UErrorCode status = U_ZERO_ERROR;
    static const icu::Normalizer2* normalizer = icu::Normalizer2::getNFDInstance(status);
    return *normalizer;
}

// Calls f(codePoint, beginByte, endByte) for each code point; invalid sequences arrive as U+FFFD.
template <class F> void forEachCodePoint(std::string_view text, F&& f) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t begin = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) {
            c = 0xFFFD;
        }
        f(static_cast<char32_t>(c), static_cast<std::size_t>(begin), static_cast<std::size_t>(i));
    }
}

// Break iterators are costly to make and not thread-safe: one per thread, cloned from a shared prototype.
icu::BreakIterator& characterBreaks() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<icu::BreakIterator>(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    }();
    return *iterator;
}

// Walks the grapheme clusters of UTF-8 text by byte offsets.
template <class F> void forEachGrapheme(std::string_view text, F&& f) {
    if (text.empty()) {
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    auto& breaks = characterBreaks();
    breaks.setText(ut, status);
    int32_t begin = breaks.first();
    for (int32_t end = breaks.next(); end != icu::BreakIterator::DONE; begin = end, end = breaks.next()) {
        if (!f(static_cast<std::size_t>(begin), static_cast<std::size_t>(end))) {
            break;
        }
    }
    // Detach the iterator from the text before the text goes away.
    breaks.setText(icu::UnicodeString());
    utext_close(ut);
}

} // namespace

bool isAscii(std::string_view text) {
    // Eight bytes at a time: every name of a folder passes through here for each file planned in it.
    constexpr uint64_t highBits = 0x8080808080808080ULL;
    std::size_t i = 0;
    for (; i + sizeof(uint64_t) <= text.size(); i += sizeof(uint64_t)) {
        uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        if (word & highBits) {
            return false;
        }
    }
    for (; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) {
            return false;
        }
    }
    return true;
}

bool isValidUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) {
            return false;
        }
    }
    return true;
}

std::string nfc(std::string_view text) {
    if (isAscii(text)) {
        return std::string(text);
    }
    UErrorCode status = U_ZERO_ERROR;
    return toUtf8(nfcNormalizer().normalize(toUnicode(text), status));
}

std::string nfd(std::string_view text) {
    if (isAscii(text)) {
        return std::string(text);
    }
    UErrorCode status = U_ZERO_ERROR;
    return toUtf8(nfdNormalizer().normalize(toUnicode(text), status));
}

bool isNfc(std::string_view text) {
    if (isAscii(text)) {
        return true;
    }
    UErrorCode status = U_ZERO_ERROR;
    return isValidUtf8(text) && nfcNormalizer().isNormalized(toUnicode(text), status);
}

std::string lowercased(std::string_view text) {
    if (isAscii(text)) {
        std::string out(text);
        std::transform(out.begin(), out.end(), out.begin(), asciiLower);
        return out;
    }
    auto u = toUnicode(text);
    u.toLower(icu::Locale::getRoot());
    return toUtf8(u);
}

std::string uppercased(std::string_view text) {
    auto u = toUnicode(text);
    u.toUpper(icu::Locale::getRoot());
    return toUtf8(u);
}

std::string folded(std::string_view text, FoldOptions options) {
    if (isAscii(text)) {
        return options.caseInsensitive ? lowercased(text) : std::string(text);
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString u = toUnicode(text);
    if (options.widthInsensitive) {
        thread_local std::unique_ptr<icu::Transliterator> width(
            icu::Transliterator::createInstance("Fullwidth-Halfwidth", UTRANS_FORWARD, status));
        if (width) {
            width->transliterate(u);
        }
    }
    if (options.diacriticInsensitive) {
        u = nfdNormalizer().normalize(u, status);
        icu::UnicodeString stripped;
        for (int32_t i = 0; i < u.length();) {
            const UChar32 c = u.char32At(i);
            if (u_charType(c) != U_NON_SPACING_MARK) {
                stripped.append(c);
            }
            i += U16_LENGTH(c);
        }
        u = stripped;
    }
    if (options.caseInsensitive) {
        u.foldCase();
    }
    return toUtf8(nfcNormalizer().normalize(u, status));
}

std::string foldedName(std::string_view name) {
    if (isAscii(name)) {
        return lowercased(name);
    }
    // The same few names (a folder's listing, the recent history) are folded over and over, and ICU's round
    // trips cost far more than a lookup. Each thread keeps its own; starting over bounds it.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    thread_local std::unordered_map<std::string, std::string, Hash, std::equal_to<>> memo;
    if (auto found = memo.find(name); found != memo.end()) {
        return found->second;
    }
    constexpr std::size_t keptNames = 4096;
    if (memo.size() >= keptNames) {
        memo.clear();
    }
    std::string folded = lowercased(nfc(name));
    memo.emplace(std::string(name), folded);
    return folded;
}

namespace {

bool asciiEqualIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

} // namespace

bool sameFoldedName(std::string_view a, std::string_view b) {
    if (isAscii(a) && isAscii(b)) {
        return asciiEqualIgnoringCase(a, b);
    }
    return foldedName(a) == foldedName(b);
}

FoldedNameMatcher::FoldedNameMatcher(std::string_view name) : m_name(name), m_isAscii(isAscii(name)) {}

bool FoldedNameMatcher::matches(std::string_view other) const {
    if (m_isAscii && isAscii(other)) {
        return asciiEqualIgnoringCase(m_name, other);
    }
    if (!m_folded) {
        m_folded = foldedName(m_name);
    }
    return foldedName(other) == *m_folded;
}

std::string_view trimmedView(std::string_view text) {
    std::size_t first = text.size();
    std::size_t last = 0;
    forEachCodePoint(text, [&](char32_t c, std::size_t begin, std::size_t end) {
        if (!isWhiteSpace(c)) {
            if (first == text.size()) {
                first = begin;
            }
            last = end;
        }
    });
    if (first == text.size()) {
        return {};
    }
    return text.substr(first, last - first);
}

std::string trimmed(std::string_view text) {
    return std::string(trimmedView(text));
}

bool isBlank(std::string_view text) {
    return trimmedView(text).empty();
}

std::size_t graphemeCount(std::string_view text) {
    if (isAscii(text)) {
        // CR LF is the one ASCII pair that forms a single cluster.
        std::size_t count = text.size();
        for (std::size_t i = 0; i + 1 < text.size(); ++i) {
            if (text[i] == '\r' && text[i + 1] == '\n') {
                --count;
            }
        }
        return count;
    }
    std::size_t count = 0;
    forEachGrapheme(text, [&](std::size_t, std::size_t) {
        ++count;
        return true;
    });
    return count;
}

std::string graphemePrefix(std::string_view text, std::size_t count) {
    if (count == 0) {
        return {};
    }
    std::size_t taken = 0;
    std::size_t endByte = 0;
    forEachGrapheme(text, [&](std::size_t, std::size_t end) {
        endByte = end;
        return ++taken < count;
    });
    return std::string(text.substr(0, endByte));
}

std::vector<std::string_view> graphemes(std::string_view text) {
    std::vector<std::string_view> out;
    forEachGrapheme(text, [&](std::size_t begin, std::size_t end) {
        out.push_back(text.substr(begin, end - begin));
        return true;
    });
    return out;
}

std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::string current;
    forEachCodePoint(text, [&](char32_t c, std::size_t begin, std::size_t end) {
        if (isLetterOrDigit(c)) {
            current.append(text.substr(begin, end - begin));
        } else if (!current.empty()) {
            out.push_back(std::move(current));
            current.clear();
        }
    });
    if (!current.empty()) {
        out.push_back(std::move(current));
    }
    return out;
}

std::u32string decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    forEachCodePoint(text, [&](char32_t c, std::size_t, std::size_t) { out.push_back(c); });
    return out;
}

void appendCodePoint(std::string& out, char32_t codePoint) {
    uint8_t buffer[4];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(buffer, length, 4, static_cast<UChar32>(codePoint), error);
    if (error) {
        out.append("\xEF\xBF\xBD");
        return;
    }
    out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

std::string encode(std::u32string_view codePoints) {
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t c : codePoints) {
        appendCodePoint(out, c);
    }
    return out;
}

bool isLetter(char32_t c) {
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_L_MASK) != 0;
}

bool isDigit(char32_t c) {
    return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER;
}

bool isNumber(char32_t c) {
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0;
}

bool isMark(char32_t c) {
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_M_MASK) != 0;
}

bool isLetterOrDigit(char32_t c) {
    return isLetter(c) || isDigit(c);
}

bool isWhiteSpace(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

bool isNewline(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isPunctuation(char32_t c) {
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_P_MASK) != 0;
}

bool isSymbol(char32_t c) {
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_S_MASK) != 0;
}

bool isControl(char32_t c) {
    return u_charType(static_cast<UChar32>(c)) == U_CONTROL_CHAR;
}

} // namespace orrinel::text
