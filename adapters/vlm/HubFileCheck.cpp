#include "adapters/vlm/HubFileCheck.h"

#include <fmt/format.h>

#include <string>
#include <type_traits>
#include <utility>

namespace orrinel {
namespace {

std::variant<Sha256, Sha1> startHasher(const HubFileDigest& expected) {
    if (expected.kind == HubFileDigest::Kind::sha256) {
        return Sha256();
    }
    // git hashes a blob behind a header that carries its size; the published size is the one to match.
    Sha1 hasher;
    const std::string header = fmt::format("blob {}", expected.bytes);
    hasher.update(std::string_view(header.c_str(), header.size() + 1));
    return hasher;
}

} // namespace

HubFileCheck::HubFileCheck(HubFileDigest expected)
    : m_expected(std::move(expected)), m_hasher(startHasher(m_expected)) {}

void HubFileCheck::update(std::string_view bytes) {
    std::visit([&](auto& hasher) { hasher.update(bytes); }, m_hasher);
    m_received += static_cast<int64_t>(bytes.size());
}

bool HubFileCheck::matches() {
    const std::string digest = std::visit(
        [](auto& hasher) {
            using Hasher = std::decay_t<decltype(hasher)>;
            return Hasher::hex(hasher.finish());
        },
        m_hasher);
    return m_received == m_expected.bytes && digest == m_expected.hex;
}

} // namespace orrinel
