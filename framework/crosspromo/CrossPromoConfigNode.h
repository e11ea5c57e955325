#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/core/ConfigNode.h"
#include "framework/crosspromo/AdUnit.h"

namespace vornix {

enum class EmbeddedSquareBehaviourOnClick : std::int32_t {
    DoNothing = 0,
    ShowNextVideo = 1,
    Hide = 2,
};

struct AdUnitConfiguration {
    std::string defaultPlacementIdentifier = "default";
    std::int32_t adsDownloadedInAdvance = 1;  // queue elements prefetched when a waterfall arrives
};
struct BannerAdUnitConfiguration : AdUnitConfiguration {};
struct InterstitialConfiguration : AdUnitConfiguration {};
struct RewardedConfiguration : AdUnitConfiguration {};
struct EmbeddedSquareAdUnitConfiguration : AdUnitConfiguration {
    EmbeddedSquareAdUnitConfiguration() { adsDownloadedInAdvance = 2; }
    EmbeddedSquareBehaviourOnClick behaviourOnClick = EmbeddedSquareBehaviourOnClick::ShowNextVideo;
};

// The "CrossPromo" configuration node.
class CrossPromoConfigNode : public ConfigNode {
public:
    static constexpr std::string_view kKey = "CrossPromo";

    std::string waterfallsSource;  // type name of the waterfall source; no default
    EmbeddedSquareAdUnitConfiguration embeddedSquareConfiguration;
    BannerAdUnitConfiguration bannerConfiguration;
    InterstitialConfiguration interstitialConfiguration;
    RewardedConfiguration rewardedConfiguration;
    // Read only on the other mobile platform.
    std::string iosSchemaTranslationUrl = "https://cdn.tarnwick.example/Schemes/com.orv.translation.csv";
    std::int32_t maximumConcurrentDownloads = 3;

    void Deserialize(const nlohmann::ordered_json& data) override;
    bool WantsExternalUpdates() const override { return true; }

    // Null for a value that is not an ad unit.
    const AdUnitConfiguration* ForUnit(AdUnit unit) const;
};

}  // namespace vornix
