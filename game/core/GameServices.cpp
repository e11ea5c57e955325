/*
 * Counts each ad request and notes its placement, then passes it on to the app service.
 */
#include "game/core/GameServices.h"

#include "sdk/AppService.h"

namespace zumbra::game {

void DefaultGameServices::RequestInterstitial(std::string_view placement) {
    ++interstitialRequests;
    lastPlacement.assign(placement);
    sdk::AppService::ShowInterstitial(placement);
}

bool DefaultGameServices::ShowRewardedVideo(std::string_view placement, std::function<void(bool)> onClosed) {
    ++rewardedVideoRequests;
    lastPlacement.assign(placement);
    return sdk::AppService::ShowRewardedVideo(placement, [onClosed = std::move(onClosed)](sdk::VideoResult r) {
        // Only Finished counts as watched; the check is needed because calling an empty
        // std::function throws.
        if (onClosed) onClosed(r == sdk::VideoResult::Finished);
    });
}

}  // namespace zumbra::game
