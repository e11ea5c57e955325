#include "framework/core/CryptographyUtility.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace vornix {

namespace {

std::string Digest(const void* data, std::size_t size) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), data, size) != 1 || EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) {
        // Only a broken crypto library gets here; there is no sensible digest to answer.
        throw std::runtime_error("MD5 digest failed in libcrypto");
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string out(length * 2, '0');
    for (unsigned int i = 0; i < length; ++i) {
        out[2 * i] = hex[digest[i] >> 4];
        out[2 * i + 1] = hex[digest[i] & 0x0f];
    }
    return out;
}

}  // namespace

std::string CryptographyUtility::MD5(std::string_view text) {
    return Digest(text.data(), text.size());
}

std::string CryptographyUtility::MD5(std::span<const std::byte> bytes) {
    return Digest(bytes.data(), bytes.size());
}

}  // namespace vornix
