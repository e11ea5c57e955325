#include "game/core/GameServices.h"

#include "sdk/AppService.h"

namespace zumbra::game {

void DefaultGameServices::RequestInterstitial(std::string_view placement) {
    ++interstitialRequests;
    lastPlacement.assign(placement);
    sdk::AppService::ShowInterstitial(placement);
}

bool DefaultGameServices::ShowRewardedVideo(std::string_view placement, std::function<void(bool)>) {
    ++rewardedVideoRequests;
    lastPlacement.assign(placement);
    return false;
}

}  // namespace zumbra::game
