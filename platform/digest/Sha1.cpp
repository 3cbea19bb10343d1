#include "platform/digest/Sha1.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace orrinel {

struct Sha1::Context {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(context); }
    void reset() {
        if (!context || EVP_DigestInit_ex(context, EVP_sha1(), nullptr) != 1) {
            throw std::runtime_error("SHA-1 is not available");
        }
    }
};

Sha1::Sha1() : m_context(std::make_unique<Context>()) {
    m_context->reset();
}
Sha1::~Sha1() = default;
Sha1::Sha1(Sha1&&) noexcept = default;
Sha1& Sha1::operator=(Sha1&&) noexcept = default;

void Sha1::update(std::string_view bytes) {
    EVP_DigestUpdate(m_context->context, bytes.data(), bytes.size());
}

Sha1::Digest Sha1::finish() {
    Digest digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context->context, digest.data(), &length);
    m_context->reset();
    return digest;
}

std::string Sha1::hex(const Digest& digest) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (uint8_t byte : digest) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0f];
    }
    return text;
}

std::string Sha1::hexOf(std::string_view bytes) {
    Sha1 hasher;
    hasher.update(bytes);
    return hex(hasher.finish());
}

} // namespace orrinel
