#include "core/model/RenamedFiles.h"

#include "core/foundation/Json.h"

#include <algorithm>
#include <array>

namespace orrinel {

namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr Wide fnvPrime = (Wide(0x0000000001000000ull) << 64) | 0x000000000000013Bull;
constexpr Wide fnvOffset = (Wide(0x6c62272e07bb0142ull) << 64) | 0x62b821756295c58dull;
constexpr std::string_view keysField = "keys";
constexpr std::size_t keyDigits = 32;

void mix(Wide& hash, std::string_view bytes) {
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= fnvPrime;
    }
}

void mixLength(Wide& hash, std::size_t length) {
    std::array<char, 8> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>((static_cast<uint64_t>(length) >> (8 * i)) & 0xff);
    }
    mix(hash, std::string_view(bytes.data(), bytes.size()));
}

void appendHex(std::string& out, uint64_t value) {
    static constexpr char digits[] = "0123456789abcdef";
    for (int shift = 60; shift >= 0; shift -= 4) {
        out.push_back(digits[(value >> shift) & 0xf]);
    }
}

std::optional<uint64_t> parseHex(std::string_view text) {
    uint64_t value = 0;
    for (const char c : text) {
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else {
            return std::nullopt;
        }
        value = (value << 4) | static_cast<uint64_t>(digit);
    }
    return value;
}

} // namespace

RenamedFiles::Key RenamedFiles::keyOf(const FileIdentity& identity) {
    Wide hash = fnvOffset;
    mixLength(hash, identity.fileID.size());
    mix(hash, identity.fileID);
    mixLength(hash, identity.volumeID.size());
    mix(hash, identity.volumeID);
    return Key{static_cast<uint64_t>(hash >> 64), static_cast<uint64_t>(hash)};
}

void RenamedFiles::insert(const FileIdentity& identity) {
    insert(keyOf(identity));
}

void RenamedFiles::insert(const Key& key) {
    const auto place = std::lower_bound(m_sorted.begin(), m_sorted.end(), key);
    if (place != m_sorted.end() && *place == key) {
        m_order.erase(std::find(m_order.begin(), m_order.end(), key));
    } else {
        m_sorted.insert(place, key);
    }
    m_order.push_back(key);
    if (m_order.size() > m_capacity) {
        const Key oldest = m_order.front();
        m_order.erase(m_order.begin());
        m_sorted.erase(std::lower_bound(m_sorted.begin(), m_sorted.end(), oldest));
    }
}

void RenamedFiles::insert(const std::vector<FileIdentity>& identities) {
    std::vector<Key> order = m_order;
    order.reserve(order.size() + identities.size());
    for (const FileIdentity& identity : identities) {
        order.push_back(keyOf(identity));
    }
    // Each key once, where it came last; then the newest up to the capacity.
    std::vector<std::pair<Key, std::size_t>> lastAt;
    lastAt.reserve(order.size());
    for (std::size_t at = 0; at < order.size(); ++at) {
        lastAt.emplace_back(order[at], at);
    }
    std::sort(lastAt.begin(), lastAt.end());
    std::vector<std::size_t> kept;
    kept.reserve(lastAt.size());
    for (std::size_t i = 0; i < lastAt.size(); ++i) {
        if (i + 1 == lastAt.size() || !(lastAt[i + 1].first == lastAt[i].first)) {
            kept.push_back(lastAt[i].second);
        }
    }
    std::sort(kept.begin(), kept.end());
    const std::size_t dropped = kept.size() > m_capacity ? kept.size() - m_capacity : 0;
    m_order.clear();
    for (std::size_t i = dropped; i < kept.size(); ++i) {
        m_order.push_back(order[kept[i]]);
    }
    m_sorted = m_order;
    std::sort(m_sorted.begin(), m_sorted.end());
}

bool RenamedFiles::contains(const FileIdentity& identity) const {
    return std::binary_search(m_sorted.begin(), m_sorted.end(), keyOf(identity));
}

std::optional<RenamedFiles> RenamedFiles::fromJsonText(std::string_view text, std::size_t capacity) {
    const auto document = json::parse(text);
    if (!document || !document->is_object()) {
        return std::nullopt;
    }
    RenamedFiles renamed(capacity);
    if (const json::Value* keys = json::field(*document, keysField); keys && keys->is_string()) {
        const auto& digits = keys->get_ref<const std::string&>();
        // A stretch that is no key is skipped, as an unreadable entry of the earlier form is.
        for (std::size_t at = 0; at + keyDigits <= digits.size(); at += keyDigits) {
            const std::string_view key(digits.data() + at, keyDigits);
            const auto high = parseHex(key.substr(0, keyDigits / 2));
            const auto low = parseHex(key.substr(keyDigits / 2));
            if (high && low) {
                renamed.insert(Key{*high, *low});
            }
        }
        return renamed;
    }
    const json::Value* list = json::field(*document, "identities");
    if (!list || !list->is_array()) {
        return std::nullopt;
    }
    for (const auto& item : *list) {
        if (auto identity = FileIdentity::fromJson(item)) {
            renamed.insert(*identity);
        }
    }
    return renamed;
}

std::optional<std::string> RenamedFiles::toJsonText() const {
    // Written by hand: one string of fixed-width digits needs no escaping, and at the capacity this is done
    // after every rename.
    std::string text;
    text.reserve(m_order.size() * keyDigits + 16);
    text += "{\"";
    text += keysField;
    text += "\":\"";
    for (const Key& key : m_order) {
        appendHex(text, key.high);
        appendHex(text, key.low);
    }
    text += "\"}";
    return text;
}

} // namespace orrinel
