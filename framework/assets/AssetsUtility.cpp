/*
 * Builds server URLs and cache-relative paths from configured names and from URLs. Configured
 * names are checked by IsSafeIdentifier and refused if they could leave the cache folder, while
 * names taken from a URL are rewritten by SafeFileName and made distinct by UrlHash. The functions
 * keep no state, and the same input gives the same path. Cached files are found again by these
 * paths, so changing a rule here loses track of files already stored.
 */
#include "framework/assets/AssetsUtility.h"

#include <stdexcept>
#include <vector>

#include "framework/assets/AssetsConfigNode.h"
#include "framework/core/Exceptions.h"

namespace vornix {

namespace {

// UTF-16 code units of UTF-8 text; a broken sequence counts as U+FFFD.
std::vector<char16_t> Utf16Units(std::string_view text) {
    std::vector<char16_t> units;
    units.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // The lead byte tells the length of the sequence. A byte that cannot lead one keeps length
        // 1 and becomes U+FFFD.
        const auto c = static_cast<unsigned char>(text[i]);
        char32_t cp = 0xFFFD;
        std::size_t length = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
        }
        if (length > 1) {
            if (i + length > text.size()) {
                length = 1;
            } else {
                // The shift leaves the payload bits of the lead byte. For E2 82 AC the mask is
                // 0x0F, giving 2, then 0x82, then 0x20AC.
                char32_t value = c & (0x7F >> length);
                bool good = true;
                for (std::size_t k = 1; k < length; ++k) {
                    const auto cc = static_cast<unsigned char>(text[i + k]);
                    if ((cc & 0xC0) != 0x80) {
                        good = false;
                        break;
                    }
                    value = (value << 6) | (cc & 0x3F);
                }
                if (good) {
                    cp = value;
                } else {
                    // Only the lead byte is skipped, so the next byte is read afresh: C3 41 gives
                    // U+FFFD and then "A".
                    length = 1;
                }
            }
        }
        i += length;
        // Values past 16 bits become a surrogate pair: U+1F600 leaves 0xF600, which gives D83D and
        // DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units.push_back(char16_t(0xD800 + (cp >> 10)));
            units.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(char16_t(cp));
        }
    }
    return units;
}

std::string_view TrimLeadingSeparators(std::string_view s) {
    while (!s.empty() && (s.front() == '/' || s.front() == '\\')) s.remove_prefix(1);
    return s;
}

}  // namespace

// Joins with exactly one slash: "a//" and "/b" give "a/b". The empty result for a missing base is
// what DownloadUrl takes as no URL.
std::string AssetsUtility::CombineUri(std::string_view base, std::string_view relative) {
    if (base.empty()) {
        Exceptions::Throw(std::invalid_argument("Server url cannot be empty."));
        return {};
    }
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
    std::string uri(base);
    uri += '/';
    uri += relative;
    return uri;
}

std::string AssetsUtility::GetFilePathInCache(std::string_view relative) {
    std::string path(kBundlesFolder);
    path += '/';
    path += TrimLeadingSeparators(relative);
    return path;
}

std::optional<std::string> AssetsUtility::GetVariantCachePath(const AssetsResource& resource,
                                                              const AssetsResourceVariant& variant) {
    if (!IsSafeIdentifier(resource.identifier, false) || !IsSafeIdentifier(variant.identifier, true))
        return std::nullopt;
    std::string relative = resource.identifier;
    if (!variant.identifier.empty()) relative += "/" + variant.identifier;
    return GetFilePathInCache(relative);
}

// The separators are trimmed before the check, because IsSafeIdentifier refuses a leading slash
// that a server path may well have.
std::optional<std::string> AssetsUtility::GetOldLayoutCachePath(const AssetsResourceVariant& variant) {
    const auto relative = TrimLeadingSeparators(variant.serverRelativePath);
    if (!IsSafeIdentifier(relative, false)) return std::nullopt;
    return GetFilePathInCache(relative);
}

// Even and odd units feed two separate hashes in unsigned arithmetic, which wraps without
// undefined behaviour. For "a", first becomes 177573 ^ 97 = 177604 and second stays 5381.
std::int32_t AssetsUtility::UrlHash(std::string_view url) {
    std::uint32_t first = 5381, second = 5381;
    const auto units = Utf16Units(url);
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (i % 2 == 0) {
            first = (first * 33u) ^ units[i];
        } else {
            second = (second * 33u) ^ units[i];
        }
    }
    return static_cast<std::int32_t>(first + second * 1566083941u);
}

// Works byte by byte, so "my pic!" gives "my_pic_" and a two-byte UTF-8 character gives two
// underscores.
std::string AssetsUtility::SafeFileName(std::string_view name) {
    std::string safe;
    for (char c : name) {
        if (safe.size() >= kMaxFileNameLength) break;
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '.' || c == '_' || c == '-';
        safe += allowed ? c : '_';
    }
    if (safe.empty() || safe == "." || safe == "..") return "resource";
    return safe;
}

bool AssetsUtility::IsSafeIdentifier(std::string_view identifier, bool allowEmpty) {
    if (identifier.empty()) return allowEmpty;
    if (identifier.front() == '/') return false;
    std::size_t start = 0;
    while (start <= identifier.size()) {
        auto end = identifier.find('/', start);
        if (end == std::string_view::npos) end = identifier.size();
        const auto part = identifier.substr(start, end - start);
        // Only a whole part equal to ".." is refused: "a/../b" fails and "a..b" passes.
        if (part == "..") return false;
        start = end + 1;
    }
    for (char c : identifier) {
        // The cast keeps UTF-8 bytes from 0x80 up from looking negative, and so below 0x20, where
        // char is signed.
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    }
    return true;
}

std::string AssetsUtility::GetTemporaryCachePathForUrl(std::string_view url) {
    // The last path segment, without query, fragment or extension.
    auto path = url;
    // The query goes first, because it may hold slashes and dots of its own. "img/logo.png?v=2"
    // ends up as "logo".
    if (auto cut = path.find_first_of("?#"); cut != std::string_view::npos) path = path.substr(0, cut);
    if (auto slash = path.find_last_of('/'); slash != std::string_view::npos) path = path.substr(slash + 1);
    if (auto dot = path.find_last_of('.'); dot != std::string_view::npos) path = path.substr(0, dot);
    // The hash covers the whole URL, so the same file name with another query or folder gets its
    // own path.
    const std::int32_t hash = UrlHash(url);
    // |INT32_MIN| does not exist: it is written as it is, with its minus sign.
    const std::string number =
        hash == INT32_MIN ? std::to_string(hash) : std::to_string(hash < 0 ? -hash : hash);
    // An empty name stays empty here, since SafeFileName would turn it into "resource"; the file
    // name then starts with the underscore.
    std::string name = path.empty() ? std::string() : SafeFileName(path);
    return std::string(kTemporaryFolder) + "/" + name + "_" + number;
}

}  // namespace vornix
