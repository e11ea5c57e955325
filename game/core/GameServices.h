#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace zumbra::game {

// What the game asks of the ads and services side. The app installs its own on a world's context
// (GameContext::SetServices); until then a DefaultGameServices answers.
class IGameServices {
public:
    virtual ~IGameServices() = default;
    // The game would show an interstitial now (the player's eaten-flower counter reached its
    // interval); the services decide whether one shows.
    virtual void RequestInterstitial(std::string_view placement) = 0;
    // A risen island's rate-us timer ran out: the services decide whether the popup shows.
    virtual void CheckRateUs() = 0;
    // Asks for a rewarded video. False when none can be shown (onClosed is then never called);
    // otherwise onClosed(watched) comes once the video is over.
    virtual bool ShowRewardedVideo(std::string_view placement,
                                   std::function<void(bool watched)> onClosed) = 0;
};

// Placement names the game passes (the names of the ad placements).
namespace placements {
inline constexpr std::string_view kDefaultInterstitial = "DefaultInterstitial";
inline constexpr std::string_view kRvIsland = "RV_ISLAND";
}  // namespace placements

// Until the app installs its own: interstitial and rewarded requests go to the app service (a
// video only when the SDK has one ready), no popup shows; requests are counted.
class DefaultGameServices : public IGameServices {
public:
    void RequestInterstitial(std::string_view placement) override;
    void CheckRateUs() override { ++rateUsChecks; }
    bool ShowRewardedVideo(std::string_view placement, std::function<void(bool watched)> onClosed) override;

    int interstitialRequests = 0;
    int rateUsChecks = 0;
    int rewardedVideoRequests = 0;
    std::string lastPlacement;
};

}  // namespace zumbra::game
