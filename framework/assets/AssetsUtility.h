#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vornix {

struct AssetsResource;
struct AssetsResourceVariant;

// Paths of the remote-asset cache, relative to the persistent data folder. Everything here is pure:
// names that come from URLs or from the (remotely patchable) configuration are made safe first.
class AssetsUtility {
public:
    static constexpr std::string_view kBundlesFolder = "AssetBundles";  // named resources
    static constexpr std::string_view kTemporaryFolder = "Temp";        // temporary resources
    static constexpr std::size_t kMaxFileNameLength = 64;               // of the URL's part of a name

    // base without trailing "/" + "/" + relative without leading "/". An empty base raises an
    // argument error "Server url cannot be empty." (through Exceptions::Throw; empty when it does not raise).
    static std::string CombineUri(std::string_view base, std::string_view relative);
    // "AssetBundles/" + relative without its leading separators.
    static std::string GetFilePathInCache(std::string_view relative);
    // AssetBundles/<resource>[/<variant>]; none when either identifier is not a safe cache name.
    static std::optional<std::string> GetVariantCachePath(const AssetsResource& resource,
                                                          const AssetsResourceVariant& variant);
    // AssetBundles/<serverRelativePath>, where earlier versions cached the variant; none when unsafe.
    static std::optional<std::string> GetOldLayoutCachePath(const AssetsResourceVariant& variant);
    // Temp/<last path segment without extension, made safe>_<|hash of the URL|>.
    static std::string GetTemporaryCachePathForUrl(std::string_view url);

    // The 32-bit string hash of the URL's UTF-16 code units (two interleaved running values).
    static std::int32_t UrlHash(std::string_view url);
    // A file name of [A-Za-z0-9._-] only (others become "_"), at most kMaxFileNameLength long;
    // "", "." and ".." become "resource".
    static std::string SafeFileName(std::string_view name);
    // True for a relative identifier that stays where it is put: not absolute, no "..", no
    // backslash, no control characters. Empty is safe only when allowEmpty.
    static bool IsSafeIdentifier(std::string_view identifier, bool allowEmpty);
};

}  // namespace vornix
