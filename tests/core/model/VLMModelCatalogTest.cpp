#include "core/model/VLMModelCatalog.h"

#include "core/model/VLMDownloadFailure.h"
#include "core/model/VLMModelState.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <set>

namespace orrinel {
namespace {

TEST(VLMModelCatalog, PhotoModelSizes) {
    const VLMModelCatalog& catalog = VLMModelCatalog::photoModel();
    EXPECT_EQ(catalog.id, "mlx-community/LFM2-VL-450M-8bit");
    EXPECT_EQ(catalog.revision, "2422c0686f1f1c6267640bc1f069ff4e8b06b8d0");
    EXPECT_EQ(catalog.licenseName, "LFM Open License v1.0");
    ASSERT_EQ(catalog.files.size(), 10u);
    EXPECT_EQ(catalog.files.front().name, "config.json");
    EXPECT_EQ(catalog.files[1].name, "model.safetensors");
    EXPECT_EQ(catalog.files.back().name, "generation_config.json");
    EXPECT_EQ(catalog.totalBytes(), 564'495'114);
    EXPECT_EQ(catalog.megabytes(), 564);
    std::set<std::string> names;
    for (const auto& file : catalog.files) {
        names.insert(file.name);
    }
    EXPECT_EQ(names.size(), catalog.files.size());
}

TEST(VLMModelCatalog, MegabytesAreDecimalAndRoundedDown) {
    VLMModelCatalog catalog{"o/n", "r", "l", {{"a", 999'999}}};
    EXPECT_EQ(catalog.megabytes(), 0);
    catalog.files.push_back({"b", 1});
    EXPECT_EQ(catalog.megabytes(), 1);
    EXPECT_EQ(VLMModelCatalog{}.totalBytes(), 0);
}

TEST(VLMModelCatalog, DownloadAndListingURLs) {
    const VLMModelCatalog& catalog = VLMModelCatalog::photoModel();
    EXPECT_EQ(
        catalog.downloadURL(catalog.files.front()),
        std::string(VLMModelCatalog::hubBaseURL) +
            "mlx-community/LFM2-VL-450M-8bit/resolve/2422c0686f1f1c6267640bc1f069ff4e8b06b8d0/config.json");
    EXPECT_EQ(catalog.listingURL(),
              std::string(VLMModelCatalog::hubBaseURL) +
                  "api/models/mlx-community/LFM2-VL-450M-8bit/tree/2422c0686f1f1c6267640bc1f069ff4e8b06b8d0"
                  "?recursive=true");
    EXPECT_TRUE(VLMModelCatalog::hubBaseURL.ends_with("/"));
    EXPECT_TRUE(VLMModelCatalog::hubBaseURL.starts_with("https://"));
}

TEST(VLMDownloadFailure, ClassifiesPlatformErrors) {
    using Domain = VLMDownloadFailure::PlatformError::Domain;
    struct Case {
        Domain domain;
        int code;
        VLMDownloadFailure expected;
    };
    const Case cases[] = {
        {Domain::transfer, 6, VLMDownloadFailure::offline},  // host not found
        {Domain::transfer, 5, VLMDownloadFailure::offline},  // proxy not found
        {Domain::transfer, 7, VLMDownloadFailure::offline},  // cannot connect
        {Domain::transfer, 28, VLMDownloadFailure::offline}, // timed out
        {Domain::transfer, 56, VLMDownloadFailure::offline}, // connection lost while receiving
        {Domain::transfer, 55, VLMDownloadFailure::offline},
        {Domain::transfer, 18, VLMDownloadFailure::offline},
        {Domain::transfer, 52, VLMDownloadFailure::offline},
        {Domain::transfer, 1, VLMDownloadFailure::other},  // unsupported protocol
        {Domain::transfer, 3, VLMDownloadFailure::other},  // malformed URL
        {Domain::transfer, 22, VLMDownloadFailure::other}, // HTTP error answer
        {Domain::transfer, 23, VLMDownloadFailure::other}, // the write itself: handed over as errno instead
        {Domain::transfer, 60, VLMDownloadFailure::other}, // peer certificate refused
        {Domain::transfer, 0, VLMDownloadFailure::other},
        {Domain::posix, ENOSPC, VLMDownloadFailure::diskFull},
        {Domain::posix, EDQUOT, VLMDownloadFailure::diskFull},
        {Domain::posix, EACCES, VLMDownloadFailure::other},
        {Domain::posix, EIO, VLMDownloadFailure::other},
        {Domain::posix, 6, VLMDownloadFailure::other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "domain " << int(c.domain) << " code " << c.code);
        EXPECT_EQ(VLMDownloadFailure::classify({c.domain, c.code}), c.expected);
    }
    // The same number means different things in the two domains.
    EXPECT_EQ(ENOSPC, 28);
    EXPECT_EQ(VLMDownloadFailure::classify({Domain::transfer, ENOSPC}), VLMDownloadFailure::offline);
    EXPECT_EQ(VLMDownloadFailure::classify({Domain::posix, 28}), VLMDownloadFailure::diskFull);
}

TEST(VLMDownloadFailure, RawValues) {
    EXPECT_EQ(VLMDownloadFailure::fromRawValue("diskFull"), VLMDownloadFailure::diskFull);
    EXPECT_FALSE(VLMDownloadFailure::fromRawValue("DiskFull"));
    const auto& cases = VLMDownloadFailure::allCases();
    ASSERT_EQ(cases.size(), 4u);
    EXPECT_EQ(cases[0], VLMDownloadFailure::offline);
    EXPECT_EQ(cases[1], VLMDownloadFailure::checksumMismatch);
    EXPECT_EQ(cases[2], VLMDownloadFailure::diskFull);
    EXPECT_EQ(cases[3], VLMDownloadFailure::other);
    for (VLMDownloadFailure failure : cases) {
        EXPECT_EQ(VLMDownloadFailure::fromRawValue(failure.rawValue()), failure);
    }
}

TEST(VLMDownloadFailure, MessagesSwitchOnlyForDeAndFr) {
    const VLMDownloadFailure diskFull = VLMDownloadFailure::diskFull;
    EXPECT_EQ(diskFull.message("fr"), "Pas assez d'espace libre pour le téléchargement.");
    EXPECT_EQ(diskFull.message("de"), "Nicht genügend freier Speicherplatz für den Download.");
    for (const char* language : {"en", "de-CH", "DE", "Fr", "it", ""}) {
        SCOPED_TRACE(language);
        EXPECT_EQ(diskFull.message(language), "Not enough free disk space for the download.");
        EXPECT_EQ(VLMDownloadFailure::retryLabel(language), "Try again");
    }
    EXPECT_EQ(VLMDownloadFailure(VLMDownloadFailure::other).message("en"), "The download did not finish.");
    EXPECT_EQ(VLMDownloadFailure(VLMDownloadFailure::offline).message("de"),
              "Der Download wartet auf eine Internetverbindung.");
    EXPECT_EQ(VLMDownloadFailure::retryLabel("fr"), "Réessayer");
    EXPECT_EQ(VLMDownloadFailure::retryLabel("de"), "Erneut versuchen");
}

TEST(VLMModelState, ComparesCaseAndPayload) {
    EXPECT_EQ(VLMModelState::downloading(0.5), VLMModelState::downloading(0.5));
    EXPECT_NE(VLMModelState::downloading(0.5), VLMModelState::downloading(0.25));
    EXPECT_NE(VLMModelState::downloading(0.5), VLMModelState::verifying());
    EXPECT_NE(VLMModelState::downloading(std::nan("")), VLMModelState::downloading(std::nan("")));
    EXPECT_NE(VLMModelState::failed(VLMDownloadFailure::offline),
              VLMModelState::failed(VLMDownloadFailure::other));
    EXPECT_EQ(VLMModelState::failed(VLMDownloadFailure::offline),
              VLMModelState::failed(VLMDownloadFailure::offline));
}

TEST(VLMModelState, DescriberAvailability) {
    struct Case {
        VLMModelState state;
        DescriberAvailability expected;
    };
    const Case cases[] = {
        {VLMModelState::idle(), DescriberAvailability::notDownloaded()},
        {VLMModelState::downloading(0.3), DescriberAvailability::downloading(0.3)},
        {VLMModelState::verifying(), DescriberAvailability::downloading(1.0)},
        {VLMModelState::ready(), DescriberAvailability::available()},
        {VLMModelState::failed(VLMDownloadFailure::checksumMismatch),
         DescriberAvailability::failed("checksumMismatch")},
        {VLMModelState::failed(VLMDownloadFailure::diskFull), DescriberAvailability::failed("diskFull")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state.state.index());
        EXPECT_EQ(c.state.describerAvailability(true), c.expected);
        EXPECT_EQ(c.state.describerAvailability(false), DescriberAvailability::disabled());
    }
}

} // namespace
} // namespace orrinel
