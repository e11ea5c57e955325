#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/ConfigNode.h"

namespace vornix {

struct AssetsServerConfig {
    std::string url;  // base URL of the content server
};

struct AssetsResourceVariant {
    std::string identifier;    // empty for a default variant
    std::string resourceName;  // an engine asset bundle that may already be loaded
    std::uint32_t requiredVersion = 1;
    std::string serverRelativePath;
    AssetsServerConfig customServerConfig;  // used instead of the node's when its url is set
    std::string streamingAssetsPath;        // a copy shipped in the app's read-only data
    std::uint32_t versionInStreamingAssets = 1;
};

struct AssetsResource {
    std::string identifier;
    AssetsResourceVariant defaultVariant;
    std::vector<AssetsResourceVariant> variants;

    bool HasVariants() const { return !variants.empty(); }
    // The variants, or the default variant alone when there are none.
    std::vector<AssetsResourceVariant> GetVariants() const;
};

// The "CoreAssets" node.
class AssetsConfigNode : public ConfigNode {
public:
    static constexpr std::string_view kKey = "CoreAssets";

    std::int32_t timeout = 60000;  // ms, for every file download
    std::int32_t temporaryResourcesRetention = 7;  // days a temporary file may stay unused
    AssetsServerConfig serverConfig;
    std::vector<AssetsResource> resources;

    // temporaryResourcesRetention as a time span, worked out on first use and kept.
    std::chrono::hours TemporaryResourcesRetentionTimeSpan() const;

    void Deserialize(const nlohmann::ordered_json& data) override;
    bool WantsExternalUpdates() const override { return true; }

    AssetsConfigNode() = default;
    AssetsConfigNode(const AssetsConfigNode& other);
    AssetsConfigNode& operator=(const AssetsConfigNode& other);

private:
    mutable std::optional<std::chrono::hours> retentionTimeSpan_;
};

using AssetsConfig = AssetsConfigNode;

}  // namespace vornix
