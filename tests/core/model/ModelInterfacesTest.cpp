#include "core/model/DescribeError.h"
#include "core/model/DescribeRequest.h"
#include "core/model/DescriberAvailability.h"
#include "core/model/ModelAvailability.h"
#include "core/model/ProposalError.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orrinel {
namespace {

TEST(ModelAvailability, RawValuesAreExact) {
    for (ModelAvailability state : ModelAvailability::allCases()) {
        EXPECT_EQ(ModelAvailability::fromRawValue(state.rawValue()), state);
    }
    EXPECT_EQ(ModelAvailability::allCases()[1].rawValue(), "appleIntelligenceOff");
    EXPECT_FALSE(ModelAvailability::fromRawValue("AppleIntelligenceOff"));
    EXPECT_FALSE(ModelAvailability::fromRawValue("ready"));
    EXPECT_TRUE(ModelAvailability(ModelAvailability::appleIntelligenceOff).isSwitchedOff());
    EXPECT_FALSE(ModelAvailability(ModelAvailability::notReady).isSwitchedOff());
}

TEST(ModelAvailability, TextsFollowTheLanguageCode) {
    const ModelAvailability available = ModelAvailability::available;
    const ModelAvailability notReady = ModelAvailability::notReady;
    for (const char* language : {"en", "fr", "de", ""}) {
        SCOPED_TRACE(language);
        EXPECT_FALSE(available.title(language));
        EXPECT_FALSE(available.explanation(language));
    }
    EXPECT_EQ(notReady.title("fr"), "Le modèle de langage local se prépare encore.");
    EXPECT_EQ(notReady.title("de"), "Das lokale Sprachmodell wird noch vorbereitet.");
    for (const char* language : {"en", "it", "DE", "FR", "de-CH", ""}) {
        SCOPED_TRACE(language);
        EXPECT_EQ(notReady.title(language), "The local language model is still getting ready.");
    }
    EXPECT_EQ(ModelAvailability(ModelAvailability::notEligible).explanation("fr"),
              "Orrinel nomme d’après la date et les informations du fichier. Les noms tirés du contenu "
              "exigent un serveur de modèles local sur 127.0.0.1.");
    EXPECT_EQ(ModelAvailability(ModelAvailability::appleIntelligenceOff).title("en"),
              "No local model server found.");
    // Every state but available has a distinct headline and explanation in each language.
    for (const char* language : {"en", "fr", "de"}) {
        for (ModelAvailability a : ModelAvailability::allCases()) {
            for (ModelAvailability b : ModelAvailability::allCases()) {
                if (a != b && a != ModelAvailability::available && b != ModelAvailability::available) {
                    EXPECT_NE(a.title(language), b.title(language));
                    EXPECT_NE(a.explanation(language), b.explanation(language));
                }
            }
        }
    }
}

TEST(DescribeRequest, DigestKeysRecordedCaptions) {
    const DescribeRequest request{"photo.jpg", "af63dc4c8601ec8c"};
    EXPECT_EQ(request.digest("caption-a"), "149f64d79f34684c");
    EXPECT_EQ(request.digest(""), "6ad855cd2a829fc8");
    // The separator keeps the fields apart.
    EXPECT_NE((DescribeRequest{"ab", "c"}.digest("t")), (DescribeRequest{"a", "bc"}.digest("t")));
}

TEST(DescribeRequest, JsonNeedsBothFields) {
    const DescribeRequest request{"Été 2026.heic", "0123abcd"};
    EXPECT_EQ(DescribeRequest::fromJson(json::Value::parse(*json::dump(request.toJson()))), request);
    EXPECT_EQ(*json::dump(request.toJson()), R"({"currentName":"Été 2026.heic","imageDigest":"0123abcd"})");
    EXPECT_FALSE(DescribeRequest::fromJson(json::Value::parse(R"({"currentName": "a.jpg"})")));
    EXPECT_FALSE(
        DescribeRequest::fromJson(json::Value::parse(R"({"currentName": "a.jpg", "imageDigest": 12})")));
}

TEST(DescriberAvailability, ComparesCaseAndPayload) {
    EXPECT_EQ(DescriberAvailability::downloading(0.5), DescriberAvailability::downloading(0.5));
    EXPECT_NE(DescriberAvailability::downloading(0.5), DescriberAvailability::downloading(0.25));
    EXPECT_NE(DescriberAvailability::downloading(std::nan("")),
              DescriberAvailability::downloading(std::nan("")));
    EXPECT_NE(DescriberAvailability::failed("offline"), DescriberAvailability::failed("other"));
    EXPECT_EQ(DescriberAvailability::failed("offline"), DescriberAvailability::failed("offline"));
    EXPECT_NE(DescriberAvailability::available(), DescriberAvailability::disabled());
    EXPECT_TRUE(DescriberAvailability::available().isAvailable());
    for (const auto& other : {DescriberAvailability::downloading(1), DescriberAvailability::failed(""),
                              DescriberAvailability::disabled(), DescriberAvailability::notDownloaded()}) {
        EXPECT_FALSE(other.isAvailable());
    }
}

TEST(ModelErrors, ProposalFailuresMapToSkipReasons) {
    EXPECT_EQ(ProposalError::unavailable(ModelAvailability::notReady).skipReason(),
              SkipReason::modelUnavailable);
    EXPECT_EQ(ProposalError::malformed("").skipReason(), SkipReason::noProposal);
    EXPECT_EQ(ProposalError::malformed("missing title").skipReason(), SkipReason::noProposal);
    EXPECT_EQ(ProposalError::refused().skipReason(), SkipReason::modelRefused);
    EXPECT_EQ(ProposalError::timedOut().skipReason(), SkipReason::modelTimeout);
}

TEST(ModelErrors, CompareCaseAndPayload) {
    EXPECT_EQ(ProposalError::unavailable(ModelAvailability::notReady),
              ProposalError::unavailable(ModelAvailability::notReady));
    EXPECT_NE(ProposalError::unavailable(ModelAvailability::notReady),
              ProposalError::unavailable(ModelAvailability::notEligible));
    EXPECT_NE(ProposalError::malformed("no title"), ProposalError::malformed("no date"));
    EXPECT_NE(ProposalError::refused(), ProposalError::timedOut());
    EXPECT_EQ(DescribeError::unavailable(DescriberAvailability::failed("x")),
              DescribeError::unavailable(DescriberAvailability::failed("x")));
    EXPECT_NE(DescribeError::unavailable(DescriberAvailability::failed("x")),
              DescribeError::unavailable(DescriberAvailability::notDownloaded()));
    EXPECT_NE(DescribeError::unusable("A photo of"), DescribeError::timedOut());
}

} // namespace
} // namespace orrinel
