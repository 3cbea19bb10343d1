/*
 * Checks which files are turned away before any naming is tried, and with which reason. One test
 * feeds names to the temporary-name test; the other feeds whole attribute records to skipReason,
 * together with a template and a set of recently given names. Several records break two rules at
 * once, so that the reason returned also pins the order in which the rules are tried.
 */
#include "core/engine/Eligibility.h"

#include <gtest/gtest.h>

namespace orrinel {
namespace {

// The kind comes from the extension, as in "a.pdf" or "a.zip". The default size is above zero so
// that a case meets the rule for empty files only when it passes 0 itself.
FileAttributes file(const std::string& name, int64_t size = 1000) {
    FileAttributes attributes;
    attributes.name = name;
    attributes.size = size;
    attributes.kind = FileKind::fromFileName(name);
    return attributes;
}

TEST(Eligibility, TemporaryNames) {
    // Upper-case "TMP" and "PART" are here because the extension must match in any case.
    for (const char* name : {"~$Budget.xlsx", "notes.TMP", "movie.mp4.crdownload", ".~lock.report.odt#",
                             "~backup.pdf", "Setup.PART", "song.!ut", "a.opdownload", "file.download"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Eligibility::isTemporaryName(name));
    }
    // Near misses: a tilde inside the name, a bare ".tmp" with nothing before the extension, "tmp"
    // without a dot, and "partial", which merely begins like a known extension.
    for (const char* name : {"tilde~name.pdf", "report.pdf", ".tmp", "tmp", "partial"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Eligibility::isTemporaryName(name));
    }
}

TEST(Eligibility, ReasonsInTheirFixedOrder) {
    const NameTemplate dated = *NameTemplate::parse("{date} {title}");
    struct Case {
        const char* label;
        FileAttributes attributes;
        std::optional<SkipReason> expected;
    };
    // Takes the record by value and returns the changed copy, so each row below can set its flags
    // within a single expression.
    auto with = [](FileAttributes a, auto change) {
        change(a);
        return a;
    };
    // Rows that break two rules show which is tried first. Hidden and downloading gives
    // stillWriting, so downloading goes before hidden. A placeholder "a.zip" gives fileVanished,
    // so that goes before the kind. An empty "a.zip" gives unsupportedType while an empty "a.pdf"
    // gives stillWriting, so the kind goes before the size.
    const Case cases[] = {
        {"plain pdf", file("scan.pdf"), std::nullopt},
        {"directory named like a partial download",
         with(file("photos.tmp"), [](auto& a) { a.isDirectory = true; }), SkipReason::unsupportedType},
        {"name that is not UTF-8", file("scan\xff.pdf"), SkipReason::unsupportedType},
        {"symbolic link", with(file("a.pdf"), [](auto& a) { a.isSymbolicLink = true; }),
         SkipReason::unsupportedType},
        {"hidden lock file", file(".~lock.report.odt#"), SkipReason::stillWriting},
        {"hidden and downloading",
         with(file("a.pdf"),
              [](auto& a) {
                  a.isHidden = true;
                  a.isDownloading = true;
              }),
         SkipReason::stillWriting},
        {"hidden", with(file("a.pdf"), [](auto& a) { a.isHidden = true; }), SkipReason::unsupportedType},
        {"dot name", file(".profile.pdf"), SkipReason::unsupportedType},
        {"cloud placeholder of kind other",
         with(file("a.zip"), [](auto& a) { a.isUbiquitousPlaceholder = true; }), SkipReason::fileVanished},
        {"empty file of kind other", file("a.zip", 0), SkipReason::unsupportedType},
        {"at the size limit", file("big.mov", Eligibility::sizeLimit), std::nullopt},
        {"one byte over", file("big.mov", Eligibility::sizeLimit + 1), SkipReason::unsupportedType},
        {"empty", file("a.pdf", 0), SkipReason::stillWriting},
        {"recently given, other case", file("INVOICE ACME.PDF"), SkipReason::alreadyNamed},
        {"already has the template's shape", file("2026-07-14 Rechnung.pdf"), SkipReason::alreadyNamed},
    };
    // Differs from the file "INVOICE ACME.PDF" in case alone, so that row passes only if recent
    // names are compared without regard to case.
    const std::set<std::string> recent{"Invoice Acme.pdf"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Eligibility::skipReason(c.attributes, dated, recent), c.expected);
    }
    // The default template is all placeholders without a date: the shape test never fires.
    EXPECT_EQ(Eligibility::skipReason(file("Swisscom Rechnung.pdf"), NameTemplate::defaultTemplate(),
                                      std::set<std::string>{}),
              std::nullopt);
}

} // namespace
} // namespace orrinel
