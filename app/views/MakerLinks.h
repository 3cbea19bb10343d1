#pragma once

#include <QUrl>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orrinel {

// Where the "Privacy" and "Terms" links of the settings and first-run windows lead. A build with the maker's
// web site configured opens its "/privacy/" and "/terms/" pages; any other build opens the privacy statement
// and the licence that ship with the program, so that a link never leads to a site nobody set up.
struct MakerLinks {
    // The entry of the program's information dictionary that holds the maker's site.
    static constexpr std::string_view siteEntry = "OrrinelMakerSite";
    // The shipped files, in the program's shared-data folder.
    static constexpr std::string_view privacyFileName = "privacy.txt";
    static constexpr std::string_view licenceFileName = "LICENSE";

    // None when nothing can be opened (no site and no shipped file): the link is then not shown.
    std::optional<QUrl> privacy;
    std::optional<QUrl> terms;

    // The site's pages when `site` is an absolute http or https address with a host; otherwise the files in
    // `sharedData` that exist.
    static MakerLinks resolve(std::optional<std::string> site, const std::filesystem::path& sharedData);
    // This program's links: the site of its information dictionary, else the files shipped beside it.
    static MakerLinks current();
    // The program's shared-data folder: "../share/orrinel" from the folder of the running program, which is
    // where both an installed program and one in the build folder find it.
    static std::filesystem::path sharedDataFolder();

    friend bool operator==(const MakerLinks&, const MakerLinks&) = default;
};

} // namespace orrinel
