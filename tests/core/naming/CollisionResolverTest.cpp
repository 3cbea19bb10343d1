#include "core/naming/CollisionResolver.h"

#include "core/foundation/Text.h"
#include "core/naming/FileKind.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_set>

namespace orrinel {

void PrintTo(const CollisionResolver::Outcome& outcome, std::ostream* os) {
    static const char* cases[] = {"free", "suffixed", "caseOnly", "unchanged", "unresolvable"};
    *os << cases[outcome.kind] << " \"" << outcome.name << "\" " << outcome.counter;
}

namespace {

using Outcome = CollisionResolver::Outcome;

const std::string eAcute = "\xC3\xA9";            // U+00E9
const std::string eAcuteDecomposed = "e\xCC\x81"; // e + U+0301

std::vector<std::string> numbered(int from, int to) {
    std::vector<std::string> names;
    for (int n = from; n <= to; ++n) {
        names.push_back("Rechnung " + std::to_string(n) + ".pdf");
    }
    return names;
}

std::vector<std::string> with(std::vector<std::string> names, std::initializer_list<std::string> more) {
    names.insert(names.end(), more);
    return names;
}

TEST(CollisionResolver, AnswersForTheDesiredName) {
    struct Case {
        std::string label;
        std::string desired;
        std::string current;
        std::vector<std::string> names;
        Outcome expected;
    };
    const Case cases[] = {
        {"free", "Rechnung.pdf", "scan.pdf", {"scan.pdf"}, {Outcome::free, "Rechnung.pdf"}},
        {"free as given, not composed",
         "R" + eAcuteDecomposed + "sum" + eAcuteDecomposed + ".pdf",
         "scan.pdf",
         {"scan.pdf"},
         {Outcome::free, "R" + eAcuteDecomposed + "sum" + eAcuteDecomposed + ".pdf"}},
        {"case only", "Rechnung.pdf", "rechnung.PDF", {"rechnung.PDF"}, {Outcome::caseOnly, "Rechnung.pdf"}},
        {"case only, current not listed",
         "Rechnung.pdf",
         "rechnung.PDF",
         {},
         {Outcome::caseOnly, "Rechnung.pdf"}},
        {"same name", "Rechnung.pdf", "Rechnung.pdf", {"Rechnung.pdf"}, {Outcome::unchanged}},
        {"same name decomposed",
         "Caf" + eAcute + ".pdf",
         "Caf" + eAcuteDecomposed + ".pdf",
         {},
         {Outcome::unchanged}},
        {"composition only",
         "Caf" + eAcute + ".pdf",
         "CAF" + eAcuteDecomposed + ".pdf",
         {"CAF" + eAcuteDecomposed + ".pdf"},
         {Outcome::caseOnly, "Caf" + eAcute + ".pdf"}},
        {"taken in other case",
         "Rechnung.pdf",
         "scan.pdf",
         {"scan.pdf", "RECHNUNG.pdf", "Rechnung 2.pdf"},
         {Outcome::suffixed, "Rechnung 3.pdf", 3}},
        {"taken in decomposed form",
         "Caf" + eAcute + ".pdf",
         "scan.pdf",
         {"caf" + eAcuteDecomposed + ".pdf"},
         {Outcome::suffixed, "Caf" + eAcute + " 2.pdf", 2}},
        {"suffix composed",
         "Caf" + eAcuteDecomposed + ".pdf",
         "scan.pdf",
         {"Caf" + eAcute + ".pdf"},
         {Outcome::suffixed, "Caf" + eAcute + " 2.pdf", 2}},
        {"already the first free form",
         "Rechnung.pdf",
         "Rechnung 2.pdf",
         {"Rechnung.pdf", "Rechnung 2.pdf"},
         {Outcome::unchanged}},
        {"already the first free form in other case",
         "Rechnung.pdf",
         "rechnung 2.PDF",
         {"Rechnung.pdf", "rechnung 2.PDF"},
         {Outcome::unchanged}},
        {"base name became free",
         "Rechnung.pdf",
         "Rechnung 2.pdf",
         {"Rechnung 2.pdf"},
         {Outcome::free, "Rechnung.pdf"}},
        {"all taken",
         "Rechnung.pdf",
         "scan.pdf",
         with(numbered(2, 50), {"Rechnung.pdf", "scan.pdf"}),
         {Outcome::unresolvable}},
        {"last free",
         "Rechnung.pdf",
         "scan.pdf",
         with(numbered(2, 49), {"Rechnung.pdf"}),
         {Outcome::suffixed, "Rechnung 50.pdf", 50}},
        {"current beyond the limit",
         "Rechnung.pdf",
         "Rechnung 51.pdf",
         with(numbered(2, 51), {"Rechnung.pdf"}),
         {Outcome::unresolvable}},
        {"hidden name", ".env", "x", {".env"}, {Outcome::suffixed, ".env 2", 2}},
        {"hidden name, next", ".env", "x", {".env", ".ENV 2"}, {Outcome::suffixed, ".env 3", 3}},
        {"last extension only",
         "archive.tar.gz",
         "x.gz",
         {"archive.tar.gz"},
         {Outcome::suffixed, "archive.tar 2.gz", 2}},
        {"no extension", "Notes", "scan", {"notes"}, {Outcome::suffixed, "Notes 2", 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(CollisionResolver::resolve(c.desired, c.current, c.names), c.expected);
    }
}

TEST(CollisionResolver, CaseChangeOntoAnotherFileWithThatExactNameGetsASuffix) {
    // A folder that tells case apart can hold both; renaming onto "Report.pdf" would hit the other file.
    EXPECT_EQ(CollisionResolver::resolve("Report.pdf", "report.pdf",
                                         std::vector<std::string>{"report.pdf", "Report.pdf"}),
              (Outcome{Outcome::suffixed, "Report 2.pdf", 2}));
    EXPECT_EQ(
        CollisionResolver::resolve("Report.pdf", "report.pdf",
                                   std::vector<std::string>{"report.pdf", "Report.pdf", "REPORT 2.pdf"}),
        (Outcome{Outcome::suffixed, "Report 3.pdf", 3}));
    // The same holds when the other file carries the desired name in decomposed form.
    EXPECT_EQ(CollisionResolver::resolve(
                  "Caf" + eAcute + ".pdf", "caf" + eAcute + ".pdf",
                  std::vector<std::string>{"caf" + eAcute + ".pdf", "Caf" + eAcuteDecomposed + ".pdf"}),
              (Outcome{Outcome::suffixed, "Caf" + eAcute + " 2.pdf", 2}));
    // Another file differing in case only from both names does not block a case change.
    EXPECT_EQ(CollisionResolver::resolve("Report.pdf", "report.pdf",
                                         std::vector<std::string>{"report.pdf", "REPORT.pdf"}),
              (Outcome{Outcome::caseOnly, "Report.pdf"}));
}

// The plain reading of the rules: fold every listed name, then try the desired name and its numbered forms.
Outcome foldEveryName(const std::string& desired, const std::string& current,
                      const std::vector<std::string>& names) {
    const std::string composed = text::nfc(desired);
    if (composed == text::nfc(current)) {
        return {Outcome::unchanged};
    }
    const std::string foldedCurrent = text::foldedName(current);
    bool exactTaken = false;
    if (text::foldedName(desired) == foldedCurrent) {
        for (const auto& name : names) {
            exactTaken = exactTaken || text::nfc(name) == composed;
        }
        if (!exactTaken) {
            return {Outcome::caseOnly, desired};
        }
    }
    std::unordered_set<std::string> taken;
    for (const auto& name : names) {
        if (text::foldedName(name) != foldedCurrent) {
            taken.insert(text::foldedName(name));
        }
    }
    if (!exactTaken && !taken.contains(text::foldedName(desired))) {
        return {Outcome::free, desired};
    }
    const std::string extension = fileExtension(composed);
    for (int counter = 2; counter <= CollisionResolver::maxCounter; ++counter) {
        const std::string candidate =
            fileStem(composed) + " " + std::to_string(counter) + (extension.empty() ? "" : "." + extension);
        if (text::foldedName(candidate) == foldedCurrent) {
            return {Outcome::unchanged};
        }
        if (!taken.contains(text::foldedName(candidate))) {
            return {Outcome::suffixed, candidate, counter};
        }
    }
    return {Outcome::unresolvable};
}

TEST(CollisionResolver, AgreesWithFoldingEveryNameOnGeneratedFolders) {
    // Pieces whose folded form has another length than the piece, or that fold onto ASCII: the resolver
    // passes over names by length, and these are where that could go wrong.
    const std::vector<std::string> pieces = {"k",
                                             "K",
                                             "\xE2\x84\xAA" /* KELVIN SIGN */,
                                             "i",
                                             "I",
                                             "\xC4\xB0" /* I WITH DOT ABOVE */,
                                             eAcute,
                                             eAcuteDecomposed,
                                             "\xC3\x89" /* E WITH ACUTE */,
                                             "ss",
                                             "\xC3\x9F" /* SHARP S */,
                                             " 2",
                                             " 3"};
    const std::vector<std::string> extensions = {".pdf", ".PDF", ""};
    std::mt19937 random(20261217);
    auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    auto name = [&] {
        std::string made;
        for (std::size_t n = 1 + random() % 3; n > 0; --n) {
            made += pick(pieces);
        }
        return made + pick(extensions);
    };
    for (int round = 0; round < 3000; ++round) {
        const std::string desired = name();
        const std::string current = name();
        std::vector<std::string> names;
        for (std::size_t n = random() % 12; n > 0; --n) {
            names.push_back(name());
        }
        if (random() % 2 == 0) {
            names.push_back(current);
        }
        // Numbered forms of the desired name, in various cases, so the suffix search runs too.
        for (int counter = 2; counter < 2 + static_cast<int>(random() % 4); ++counter) {
            std::string numbered = fileStem(desired) + " " + std::to_string(counter) +
                                   (fileExtension(desired).empty() ? "" : "." + fileExtension(desired));
            names.push_back(random() % 2 ? text::uppercased(numbered) : numbered);
        }
        SCOPED_TRACE(desired + " | " + current);
        ASSERT_EQ(CollisionResolver::resolve(desired, current, names),
                  foldEveryName(desired, current, names));
    }
}

TEST(CollisionResolver, ListingMayBeASet) {
    const std::set<std::string> names{"scan.pdf", "Rechnung.pdf"};
    EXPECT_EQ(CollisionResolver::resolve("rechnung.pdf", "scan.pdf", names),
              (Outcome{Outcome::suffixed, "rechnung 2.pdf", 2}));
}

TEST(CollisionResolver, NormalizedNamesComposeAndLowerCase) {
    EXPECT_EQ(CollisionResolver::normalizedNames(std::vector<std::string>{
                  "R" + eAcuteDecomposed + "SUM" + eAcute + ".PDF", "a.pdf", "A.pdf"}),
              (std::vector<std::string>{"r" + eAcute + "sum" + eAcute + ".pdf", "a.pdf", "a.pdf"}));
    // One entry per name, in the set's own order ("B" sorts before "a").
    EXPECT_EQ(CollisionResolver::normalizedNames(std::set<std::string>{"B", "a"}),
              (std::vector<std::string>{"b", "a"}));
}

} // namespace
} // namespace orrinel
