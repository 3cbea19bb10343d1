/*
 * Turns the hub's JSON listing into a map from file path to expected size and digest. Entries of
 * type "file" pass through digestOf, which picks the kind of digest and has hexDigits validate it.
 * An entry that fails a check is skipped, while text that is not an array gives no listing.
 */
#include "adapters/vlm/HubFileListing.h"

#include "core/foundation/Json.h"

#include <utility>

namespace orrinel {
namespace {

// Lower-cased, when it is exactly `length` hexadecimal digits.
std::optional<std::string> hexDigits(std::optional<std::string> text, std::size_t length) {
    if (!text || text->size() != length) {
        return std::nullopt;
    }
    for (char& digit : *text) {
        if (digit >= 'A' && digit <= 'F') {
            digit = static_cast<char>(digit - 'A' + 'a');
        } else if (!((digit >= '0' && digit <= '9') || (digit >= 'a' && digit <= 'f'))) {
            return std::nullopt;
        }
    }
    return text;
}

std::optional<HubFileDigest> digestOf(const json::Value& entry) {
    const auto size = json::integer(entry, "size");
    if (const json::Value* lfs = json::field(entry, "lfs")) {
        // A large file: the repository holds a pointer, and the content is named by its SHA-256.
        if (!lfs->is_object()) {
            // No fallback to the entry's own oid here: that one names the pointer, so the
            // downloaded content could never match it.
            return std::nullopt;
        }
        auto oid = hexDigits(json::string(*lfs, "oid"), 64);
        const auto bytes = json::integer(*lfs, "size");
        if (!oid || !bytes || *bytes < 0) {
            return std::nullopt;
        }
        return HubFileDigest{HubFileDigest::Kind::sha256, std::move(*oid), *bytes};
    }
    auto oid = hexDigits(json::string(entry, "oid"), 40);
    if (!oid || !size || *size < 0) {
        return std::nullopt;
    }
    return HubFileDigest{HubFileDigest::Kind::gitBlobSha1, std::move(*oid), *size};
}

} // namespace

std::optional<HubFileListing> HubFileListing::fromJson(std::string_view text) {
    const auto value = json::parse(text);
    if (!value || !value->is_array()) {
        return std::nullopt;
    }
    HubFileListing listing;
    for (const json::Value& entry : *value) {
        if (!entry.is_object() || json::string(entry, "type") != "file") {
            continue;
        }
        auto path = json::string(entry, "path");
        auto digest = digestOf(entry);
        if (!path || !digest) {
            continue;
        }
        // emplace keeps the first entry when a path is listed twice.
        listing.files.emplace(std::move(*path), std::move(*digest));
    }
    return listing;
}

// The pointer leads into the map, so it holds only while this listing lives and the entry stays in
// it; null means the path has no usable digest.
const HubFileDigest* HubFileListing::digest(const std::string& path) const {
    const auto at = files.find(path);
    return at == files.end() ? nullptr : &at->second;
}

} // namespace orrinel
