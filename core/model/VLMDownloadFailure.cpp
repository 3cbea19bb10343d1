#include "core/model/VLMDownloadFailure.h"

#include "core/foundation/RawValue.h"

#include <cerrno>

namespace orrinel {
namespace {

// libcurl's transfer codes, fixed by its ABI; the core does not include the client's headers.
constexpr int curlCouldNotResolveProxy = 5;
constexpr int curlCouldNotResolveHost = 6;
constexpr int curlCouldNotConnect = 7;
constexpr int curlPartialFile = 18; // the connection ended before the announced size
constexpr int curlOperationTimedOut = 28;
constexpr int curlGotNothing = 52;
constexpr int curlSendError = 55;
constexpr int curlReceiveError = 56;

} // namespace

std::optional<VLMDownloadFailure> VLMDownloadFailure::fromRawValue(std::string_view raw) {
    return caseWithRawValue<VLMDownloadFailure>(raw);
}

std::string_view VLMDownloadFailure::rawValue() const {
    switch (m_value) {
    case offline:
        return "offline";
    case checksumMismatch:
        return "checksumMismatch";
    case diskFull:
        return "diskFull";
    case other:
        return "other";
    }
    return {};
}

const std::array<VLMDownloadFailure, 4>& VLMDownloadFailure::allCases() {
    static constexpr std::array<VLMDownloadFailure, 4> cases{offline, checksumMismatch, diskFull, other};
    return cases;
}

VLMDownloadFailure VLMDownloadFailure::classify(PlatformError error) {
    switch (error.domain) {
    case PlatformError::Domain::transfer:
        switch (error.code) {
        case curlCouldNotResolveProxy:
        case curlCouldNotResolveHost:
        case curlCouldNotConnect:
        case curlPartialFile:
        case curlOperationTimedOut:
        case curlGotNothing:
        case curlSendError:
        case curlReceiveError:
            return offline;
        default:
            return other;
        }
    case PlatformError::Domain::posix:
        return error.code == ENOSPC || error.code == EDQUOT ? diskFull : other;
    }
    return other;
}

std::string_view VLMDownloadFailure::message(std::string_view language) const {
    const bool german = language == "de";
    const bool french = language == "fr";
    switch (m_value) {
    case offline:
        return german   ? "Der Download wartet auf eine Internetverbindung."
               : french ? "Le téléchargement attend une connexion Internet."
                        : "The download is waiting for an internet connection.";
    case checksumMismatch:
        return german   ? "Eine Datei kam beschädigt an und wurde verworfen."
               : french ? "Un fichier est arrivé endommagé et a été rejeté."
                        : "A file arrived damaged and was discarded.";
    case diskFull:
        // The French text keeps a straight apostrophe.
        return german   ? "Nicht genügend freier Speicherplatz für den Download."
               : french ? "Pas assez d'espace libre pour le téléchargement."
                        : "Not enough free disk space for the download.";
    case other:
        return german   ? "Der Download ist fehlgeschlagen."
               : french ? "Le téléchargement a échoué."
                        : "The download did not finish.";
    }
    return {};
}

std::string_view VLMDownloadFailure::retryLabel(std::string_view language) {
    if (language == "de") {
        return "Erneut versuchen";
    }
    if (language == "fr") {
        return "Réessayer";
    }
    return "Try again";
}

} // namespace orrinel
