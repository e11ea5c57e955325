#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace vornix {

class CryptographyUtility {
public:
    // The MD5 digest (RFC 1321) as 32 lowercase hex digits; text is hashed as its UTF-8 bytes.
    static std::string MD5(std::string_view text);
    static std::string MD5(std::span<const std::byte> bytes);
};

}  // namespace vornix
