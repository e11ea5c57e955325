/*
 * Fills the cross-promotion settings from JSON on top of the defaults set in the class, and maps
 * an ad unit to its own settings block. The fields common to the units go through one helper; the
 * embedded square adds its click behaviour.
 */
#include "framework/crosspromo/CrossPromoConfigNode.h"

#include "framework/core/JsonFields.h"

namespace vornix {

namespace {

void ReadUnit(const Json& data, AdUnitConfiguration& unit) {
    ReadField(data, "defaultPlacementIdentifier", unit.defaultPlacementIdentifier);
    ReadField(data, "adsDownloadedInAdvance", unit.adsDownloadedInAdvance);
}

}  // namespace

void CrossPromoConfigNode::Deserialize(const nlohmann::ordered_json& data) {
    ReadField(data, "waterfallsSource", waterfallsSource);
    ReadObject(data, "embeddedSquareConfiguration", embeddedSquareConfiguration,
               [](const Json& d, EmbeddedSquareAdUnitConfiguration& c) {
                   ReadUnit(d, c);
                   // The integer starts from the current value, so ShowNextVideo (1) stays in
                   // place if the read writes nothing.
                   std::int32_t onClick = std::int32_t(c.behaviourOnClick);
                   ReadField(d, "behaviourOnClick", onClick);
                   // The number is not range-checked here: 7 would be stored as 7 and meet the
                   // default branch in EmbeddedSquare::Click.
                   c.behaviourOnClick = EmbeddedSquareBehaviourOnClick(onClick);
               });
    ReadObject(data, "bannerConfiguration", bannerConfiguration,
               [](const Json& d, auto& c) { ReadUnit(d, c); });
    ReadObject(data, "interstitialConfiguration", interstitialConfiguration,
               [](const Json& d, auto& c) { ReadUnit(d, c); });
    ReadObject(data, "rewardedConfiguration", rewardedConfiguration,
               [](const Json& d, auto& c) { ReadUnit(d, c); });
    ReadField(data, "iosSchemaTranslationUrl", iosSchemaTranslationUrl);
    ReadField(data, "maximumConcurrentDownloads", maximumConcurrentDownloads);
}

const AdUnitConfiguration* CrossPromoConfigNode::ForUnit(AdUnit unit) const {
    switch (unit) {
        case AdUnit::EmbeddedSquare:
            return &embeddedSquareConfiguration;
        case AdUnit::Banner:
            return &bannerConfiguration;
        case AdUnit::Interstitial:
            return &interstitialConfiguration;
        case AdUnit::Rewarded:
            return &rewardedConfiguration;
    }
    // Reached only by a number cast to AdUnit that matches no case.
    return nullptr;
}

}  // namespace vornix
