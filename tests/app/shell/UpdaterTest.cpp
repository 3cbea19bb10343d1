/*
 * Checks which bundle information gives the updater a usable public key, and that the information
 * built into this program gives none.
 */
#include "app/shell/Updater.h"

#include <gtest/gtest.h>

namespace orrinel {
namespace {

TEST(Updater, APublicKeyCountsOnlyAsANonEmptyExpandedText) {
    // Neither an absent or empty entry, a placeholder still in its $( ) form, nor a number counts
    // as a key.
    const std::vector<std::pair<std::string, bool>> cases = {
        {R"j({})j", false},
        {R"j({"SUPublicEDKey": ""})j", false},
        {R"j({"SUPublicEDKey": "$(SPARKLE_PUBLIC_KEY)"})j", false},
        {R"j({"SUPublicEDKey": 42})j", false},
        {R"j({"SUPublicEDKey": "pfIShU4dEXqPd5ObYNfDBiQWcXozk7estwzTnF9BamQ="})j", true},
    };
    for (const auto& [information, usable] : cases) {
        SCOPED_TRACE(information);
        EXPECT_EQ(Updater::hasPublicKey(BundleInformation::fromJsonText(information)), usable);
    }
}

TEST(Updater, ThisBuildCarriesNoKeySoNoUpdaterIsEverMade) {
    EXPECT_FALSE(Updater::hasPublicKey());
}

} // namespace
} // namespace orrinel
