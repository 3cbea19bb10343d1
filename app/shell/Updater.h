#pragma once

#include "core/model/BundleInformation.h"

#include <optional>
#include <string_view>

namespace orrinel {

// The software updater. No update framework exists for this program on Linux (distributions update it) and
// the build writes no update key into the program's information, so hasPublicKey() is false, no Updater is
// ever made and the windows keep their update buttons hidden.
class Updater {
public:
    // The information entry that would hold the update framework's public key.
    static constexpr std::string_view publicKeyEntry = "SUPublicEDKey";

    Updater() = delete;

    // Whether the program's information carries a usable update key.
    static bool hasPublicKey(const BundleInformation& bundle = BundleInformation::main());
    // The rule for the entry's value: a text that is neither empty nor an unexpanded build variable ("$(").
    static bool isUsablePublicKey(const json::Value* value);
};

} // namespace orrinel
