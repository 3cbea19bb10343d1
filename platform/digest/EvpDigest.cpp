#include "platform/digest/EvpDigest.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace orrinel {

struct EvpDigest::Context {
    const EVP_MD* algorithm = nullptr;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(context); }
    void reset() {
        if (!context || !algorithm || EVP_DigestInit_ex(context, algorithm, nullptr) != 1) {
            throw std::runtime_error("the message digest is not available");
        }
    }
};

EvpDigest::EvpDigest(Algorithm algorithm) : m_context(std::make_unique<Context>()) {
    m_context->algorithm = algorithm == Algorithm::sha256 ? EVP_sha256() : EVP_sha1();
    m_context->reset();
}
EvpDigest::~EvpDigest() = default;
EvpDigest::EvpDigest(EvpDigest&&) noexcept = default;
EvpDigest& EvpDigest::operator=(EvpDigest&&) noexcept = default;

void EvpDigest::update(std::string_view bytes) {
    EVP_DigestUpdate(m_context->context, bytes.data(), bytes.size());
}

void EvpDigest::finish(std::span<uint8_t> digest) {
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context->context, digest.data(), &length);
    m_context->reset();
}

std::string EvpDigest::hex(std::span<const uint8_t> digest) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (uint8_t byte : digest) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0f];
    }
    return text;
}

} // namespace orrinel
