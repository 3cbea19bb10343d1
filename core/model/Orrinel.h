#pragma once

#include <string_view>

namespace orrinel {

// The product's constants. A struct that cannot be made, so that they read as Orrinel::name wherever they are
// used.
struct Orrinel {
    Orrinel() = delete;

    static constexpr std::string_view name = "Orrinel";
    // The build's project version.
    static const std::string_view version;
    // Names the log subsystem and the application's data and configuration folders; its first two labels also
    // prefix every usage-signal name.
    static constexpr std::string_view bundleIdentifier = "org.orrinelproject.orrinel";
    static constexpr std::string_view organisationPrefix = "org.orrinelproject";
};

static_assert(Orrinel::bundleIdentifier.starts_with(Orrinel::organisationPrefix));

} // namespace orrinel
