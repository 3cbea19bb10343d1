/*
 * Tests how MakerLinks picks the privacy and terms addresses: pages on a configured web site when
 * that is usable, otherwise files shipped in the shared-data folder. The first two tests resolve
 * against a temporary folder they fill themselves. The last looks at the files the build really
 * put in place, so it needs a complete build tree.
 */
#include "app/views/MakerLinks.h"

#include "core/model/BundleInformation.h"
#include "tests/app/views/support/QtApplication.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace orrinel {
namespace {

// A scratch folder that exists as long as the object does. The test's name is part of the path, so
// tests of one run do not share a folder.
struct SharedFolder {
    SharedFolder() {
        folder = std::filesystem::temp_directory_path() /
                 ("orrinel-maker-links-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left. A stale LICENSE would break the check that
        // the terms link is empty.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    ~SharedFolder() { std::filesystem::remove_all(folder); }
    // The temporary stream closes at the end of the statement, so the file is complete when
    // write() returns.
    void write(const char* name) { std::ofstream(folder / name) << "text\n"; }
    QUrl url(const char* name) const {
        return QUrl::fromLocalFile(QString::fromStdString((folder / name).string()));
    }

    std::filesystem::path folder;
};

TEST(MakerLinks, AConfiguredSiteGivesItsPrivacyAndTermsPages) {
    SharedFolder shared;
    // A shipped statement is present, so the cases also show that a usable site wins over it.
    shared.write("privacy.txt");
    struct Case {
        const char* site;
        const char* privacy;
        const char* terms;
    };
    // Scheme, host and port are kept, as 8080 shows. Surrounding spaces, path and query are
    // dropped, so "/en/index.html?x=1" becomes "/privacy/" and "/terms/".
    for (const Case& test : {Case{"https://orrinel.example", "https://orrinel.example/privacy/",
                                  "https://orrinel.example/terms/"},
                             Case{" https://orrinel.example/en/index.html?x=1 ",
                                  "https://orrinel.example/privacy/", "https://orrinel.example/terms/"},
                             Case{"http://example.org:8080/", "http://example.org:8080/privacy/",
                                  "http://example.org:8080/terms/"}}) {
        SCOPED_TRACE(test.site);
        const MakerLinks links = MakerLinks::resolve(std::string(test.site), shared.folder);
        EXPECT_EQ(links.privacy, QUrl(test.privacy));
        EXPECT_EQ(links.terms, QUrl(test.terms));
    }
}

TEST(MakerLinks, WithoutAUsableSiteTheShippedFilesAreOpened) {
    SharedFolder shared;
    shared.write("privacy.txt");
    // Among the rejected forms are a host without a scheme, a scheme other than http or https, and
    // a scheme without a host.
    for (const std::optional<std::string>& site :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("orrinel.example"), std::optional<std::string>("ftp://orrinel.example/"),
          std::optional<std::string>("https://")}) {
        SCOPED_TRACE(site.value_or("(none)"));
        const MakerLinks links = MakerLinks::resolve(site, shared.folder);
        EXPECT_EQ(links.privacy, shared.url("privacy.txt"));
        // No licence file shipped: the terms link has nothing to open.
        EXPECT_EQ(links.terms, std::nullopt);
    }
    // Resolving again in the same folder finds the new file, so the folder is looked at on each
    // call.
    shared.write("LICENSE");
    EXPECT_EQ(MakerLinks::resolve(std::nullopt, shared.folder).terms, shared.url("LICENSE"));
}

// A file that cannot be opened gives an empty string, so the caller checks that the files exist
// first.
std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(MakerLinks, TheBuildShipsThePrivacyStatementAndTheLicenceBesideThePrograms) {
    // The test programs lie in build/tests, so the shared-data folder is build/share/orrinel.
    const std::filesystem::path statement = MakerLinks::sharedDataFolder() / MakerLinks::privacyFileName;
    const std::filesystem::path licence = MakerLinks::sharedDataFolder() / MakerLinks::licenceFileName;
    ASSERT_TRUE(std::filesystem::is_regular_file(statement)) << statement;
    ASSERT_TRUE(std::filesystem::is_regular_file(licence)) << licence;
    const std::string text = contentsOf(statement);
    EXPECT_NE(text.find("What never leaves this computer"), std::string::npos);
    EXPECT_NE(text.find("Anonymous usage counts"), std::string::npos);
    const std::string terms = contentsOf(licence);
    EXPECT_TRUE(terms.starts_with("Orrinel\nCopyright (c) 2026 The Orrinel developers."));
    EXPECT_NE(terms.find("under /usr/share/doc."), std::string::npos);
    const json::Value* site = BundleInformation::main().value(MakerLinks::siteEntry);
    // The default is compared when the build names no site. The order matters: the pointer is
    // tested before use and the type before the text is read.
    if (!site || !site->is_string() || site->get<std::string>().empty()) {
        EXPECT_EQ(MakerLinks::current(),
                  (MakerLinks{QUrl::fromLocalFile(QString::fromStdString(statement.string())),
                              QUrl::fromLocalFile(QString::fromStdString(licence.string()))}));
    }
}

} // namespace
} // namespace orrinel
