/*
 * Compares the MD5 helper with known pairs of text and hex digest, then checks that hashing a
 * string and hashing its raw bytes give one result.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/core/CryptographyUtility.h"

namespace vornix {
namespace {

TEST(CryptographyUtility, Rfc1321TestSuite) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // The text is streamed on failure, because a mismatched digest alone does not show which pair
    // broke.
    for (const auto& [text, digest] : cases) EXPECT_EQ(CryptographyUtility::MD5(text), digest) << text;
}

TEST(CryptographyUtility, TextIsHashedAsUtf8Bytes) {
    const std::string text = "h\u00E9";  // two bytes for é
    std::vector<std::byte> bytes;
    for (char c : text) bytes.push_back(static_cast<std::byte>(c));
    // With UTF-8 literals the string holds the three bytes 68 C3 A9, and both overloads must hash
    // exactly those.
    EXPECT_EQ(CryptographyUtility::MD5(text), CryptographyUtility::MD5(bytes));
    // MD5 yields 16 bytes, written as two hex digits each.
    EXPECT_EQ(CryptographyUtility::MD5(text).size(), 32u);
}

}  // namespace
}  // namespace vornix
