#include "core/foundation/Text.h"

#include <gtest/gtest.h>

namespace orrinel::text {
namespace {

const std::string eAcuteDecomposed = "e\xCC\x81"; // e + U+0301
const std::string eAcute = "\xC3\xA9";            // U+00E9

TEST(Text, NormalizationComposesAndDecomposes) {
    EXPECT_EQ(nfc("Caf" + eAcuteDecomposed), "Caf" + eAcute);
    EXPECT_EQ(nfd("Caf" + eAcute), "Caf" + eAcuteDecomposed);
    EXPECT_TRUE(isNfc("Caf" + eAcute));
    EXPECT_FALSE(isNfc("Caf" + eAcuteDecomposed));
}

TEST(Text, InvalidUtf8IsDetectedAndReadAsReplacement) {
    EXPECT_TRUE(isValidUtf8("plain \xE2\x80\x99 text"));
    EXPECT_FALSE(isValidUtf8("bad \xFF byte"));
    EXPECT_FALSE(isValidUtf8("cut \xE2\x80"));
    EXPECT_EQ(nfc("a\xFF"
                  "b\xC3\xA9"),
              "a\xEF\xBF\xBD"
              "b\xC3\xA9");
}

TEST(Text, LowerCasingUsesNoLocale) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"ÄRGER Über", "ärger über"},
        {"INVOICE", "invoice"},
        {"I\xCC\x87", "i\xCC\x87"}, // I + combining dot stays as in the root locale
        {"ΣΟΦΟΣ", "σοφος"},         // final sigma by context
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(lowercased(c.in), c.out);
    }
    EXPECT_EQ(uppercased("straße"), "STRASSE");
}

TEST(Text, FoldingIgnoresCaseDiacriticsAndOptionallyWidth) {
    EXPECT_EQ(folded("Crème BRÛLÉE"), "creme brulee");
    EXPECT_EQ(folded("Caf" + eAcuteDecomposed), folded("CAF" + eAcute));
    EXPECT_EQ(folded("Straße"), "strasse");
    EXPECT_EQ(folded("Ａｂｃ１", {.widthInsensitive = true}), "abc1");
    EXPECT_NE(folded("Ａｂｃ"), "abc");
    EXPECT_EQ(folded("Élan", {.caseInsensitive = false}), "Elan");
    EXPECT_EQ(foldedName("R" + eAcuteDecomposed + "SUMÉ.PDF"), "r" + eAcute + "sum" + eAcute + ".pdf");
}

TEST(Text, NamesCompareFoldedWhateverTheShortcut) {
    const std::string kelvin = "\xE2\x84\xAA"; // KELVIN SIGN, which folds to an ASCII "k"
    struct Case {
        std::string a;
        std::string b;
        bool same;
    };
    const Case cases[] = {
        {"Report.PDF", "report.pdf", true},
        {"report.pdf", "report.pdf ", false},
        {"report-1.pdf", "report_1.pdf", false},
        {"Caf" + eAcuteDecomposed + ".pdf", "CAF" + eAcute + ".PDF", true},
        {kelvin + "ilo.pdf", "kilo.pdf", true},
        {kelvin + "ilo.pdf", "kilo.pd", false},
        {"", "", true},
        // Long enough for the eight-byte ASCII test, with the one non-ASCII byte in the last word.
        {"a long name of many words " + eAcute + ".pdf", "A LONG NAME OF MANY WORDS " + eAcute + ".PDF",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " | " + c.b);
        EXPECT_EQ(foldedName(c.a) == foldedName(c.b), c.same);
        EXPECT_EQ(sameFoldedName(c.a, c.b), c.same);
        EXPECT_EQ(sameFoldedName(c.b, c.a), c.same);
        EXPECT_EQ(FoldedNameMatcher(c.a).matches(c.b), c.same);
        EXPECT_EQ(FoldedNameMatcher(c.b).matches(c.a), c.same);
    }
    EXPECT_TRUE(isAscii("exactly sixteen!"));
    EXPECT_FALSE(isAscii("exactly sixteen" + std::string("\x80")));
    EXPECT_FALSE(isAscii("\xC3\xA9 and then a long ASCII tail"));
}

TEST(Text, FoldedNamesStayRightBeyondWhatIsRemembered) {
    // More different non-ASCII names than are kept, asked twice: every answer is the fold's own.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 5000; ++i) {
            const std::string name = "R" + eAcuteDecomposed + "SUM" + std::to_string(i) + ".PDF";
            ASSERT_EQ(foldedName(name), "r" + eAcute + "sum" + std::to_string(i) + ".pdf");
        }
    }
}

TEST(Text, TrimmingRemovesUnicodeWhiteSpaceAndLineBreaks) {
    EXPECT_EQ(trimmed("  \t\n hello world \r\n"), "hello world");
    EXPECT_EQ(trimmed("\xE2\x80\xAF\xC2\xA0x\xE3\x80\x80"), "x"); // U+202F, U+00A0, U+3000
    EXPECT_EQ(trimmed("\xE2\x80\xA8x\xC2\x85"), "x");             // U+2028, U+0085
    EXPECT_EQ(trimmed("   "), "");
    EXPECT_TRUE(isBlank(" \n\t"));
    EXPECT_FALSE(isBlank(" a "));
    EXPECT_EQ(trimmed("\xE2\x80\x8B"
                      "x"),
              "\xE2\x80\x8B"
              "x"); // zero-width space is not White_Space
}

TEST(Text, GraphemeClustersCountWhatPeopleSee) {
    const std::string family =
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"; // ZWJ family
    const std::string flag = "\xF0\x9F\x87\xA8\xF0\x9F\x87\xAD";                    // regional indicators C H
    EXPECT_EQ(graphemeCount("abc"), 3u);
    EXPECT_EQ(graphemeCount("a\r\nb"), 3u);
    EXPECT_EQ(graphemeCount("Caf" + eAcuteDecomposed), 4u);
    EXPECT_EQ(graphemeCount(family + flag), 2u);
    EXPECT_EQ(graphemeCount(""), 0u);

    EXPECT_EQ(graphemePrefix("Caf" + eAcuteDecomposed + "s", 4), "Caf" + eAcuteDecomposed);
    EXPECT_EQ(graphemePrefix(family + "x", 1), family);
    EXPECT_EQ(graphemePrefix("ab", 10), "ab");
    EXPECT_EQ(graphemePrefix("ab", 0), "");
    const std::string mixed = "a" + flag + "b";
    const auto pieces = graphemes(mixed);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[1], flag);
}

TEST(Text, WordsAreRunsOfLettersAndDigits) {
    EXPECT_EQ(words("Rechnung Nr. 2026-07/14 für Müller"),
              (std::vector<std::string>{"Rechnung", "Nr", "2026", "07", "14", "für", "Müller"}));
    EXPECT_EQ(words("  --  "), std::vector<std::string>{});
    EXPECT_EQ(words("l’été"), (std::vector<std::string>{"l", "été"}));
}

TEST(Text, CodePointsRoundTrip) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const auto points = decode(text);
    EXPECT_EQ(points, (std::u32string{U'a', U'é', U'€', U'\U0001F600'}));
    EXPECT_EQ(encode(points), text);
}

TEST(Text, CharacterClasses) {
    EXPECT_TRUE(isLetter(U'ß'));
    EXPECT_TRUE(isDigit(U'٣'));
    EXPECT_FALSE(isDigit(U'½'));
    EXPECT_TRUE(isNumber(U'½'));
    EXPECT_TRUE(isWhiteSpace(U'\u202F'));
    EXPECT_TRUE(isNewline(U'\u2029'));
    EXPECT_TRUE(isPunctuation(U'«'));
    EXPECT_TRUE(isControl(U'\x7F'));
    EXPECT_FALSE(isControl(U'\u202E')); // a format character, not a control
    EXPECT_TRUE(isMark(U'\u0301'));
    EXPECT_TRUE(isSymbol(U'€'));
}

} // namespace
} // namespace orrinel::text
