/*
 * Builds the two links from a configured site or from files on disk. The site entry counts only
 * when it is a string; resolve() then takes both links from the site or looks for both files,
 * never one of each.
 */
#include "app/views/MakerLinks.h"

#include "core/model/BundleInformation.h"

#include <QCoreApplication>

#include <system_error>

namespace orrinel {
namespace {

std::optional<QUrl> siteRoot(const std::optional<std::string>& site) {
    if (!site) {
        return std::nullopt;
    }
    // StrictMode refuses malformed text instead of repairing it, so spaces around the setting are
    // trimmed first.
    QUrl url(QString::fromStdString(*site).trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "https" && scheme != "http") || url.host().isEmpty()) {
        return std::nullopt;
    }
    // The pages lie under the site's root, whatever path the setting ends in.
    url.setPath("/");
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

std::optional<QUrl> shippedFile(const std::filesystem::path& folder, std::string_view name) {
    std::error_code error;
    const std::filesystem::path file = folder / name;
    // With an error code, a path that cannot be examined gives false rather than an exception, and
    // so no link.
    if (!std::filesystem::is_regular_file(file, error)) {
        return std::nullopt;
    }
    return QUrl::fromLocalFile(QString::fromStdString(std::filesystem::absolute(file, error).string()));
}

} // namespace

MakerLinks MakerLinks::resolve(std::optional<std::string> site, const std::filesystem::path& sharedData) {
    if (const auto root = siteRoot(site)) {
        // A site path of "/en/about" was cut to "/", so "privacy/" resolves to "/privacy/".
        return MakerLinks{root->resolved(QUrl("privacy/")), root->resolved(QUrl("terms/"))};
    }
    return MakerLinks{shippedFile(sharedData, privacyFileName), shippedFile(sharedData, licenceFileName)};
}

MakerLinks MakerLinks::current() {
    std::optional<std::string> site;
    if (const json::Value* value = BundleInformation::main().value(siteEntry); value && value->is_string()) {
        site = value->get<std::string>();
    }
    return resolve(std::move(site), sharedDataFolder());
}

std::filesystem::path MakerLinks::sharedDataFolder() {
    const std::filesystem::path program = QCoreApplication::applicationDirPath().toStdString();
    // Works on the text alone: a program in "/opt/bin" gives "/opt/share/orrinel", whether or not
    // that folder exists.
    return (program / ".." / "share" / "orrinel").lexically_normal();
}

} // namespace orrinel
