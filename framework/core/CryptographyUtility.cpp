#include "framework/core/CryptographyUtility.h"

// The one-shot MD5 of libcrypto: the EVP interface would set up the whole library (its
// configuration and providers, about a millisecond) at the first digest of every start.
#include <openssl/md5.h>

#include <string>

namespace vornix {

namespace {

std::string Digest(const void* data, std::size_t size) {
    unsigned char digest[MD5_DIGEST_LENGTH];
    const unsigned int length = MD5_DIGEST_LENGTH;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ::MD5(static_cast<const unsigned char*>(data), size, digest);
#pragma GCC diagnostic pop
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
