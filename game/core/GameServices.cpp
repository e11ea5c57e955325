#include "game/core/GameServices.h"

#include <fmt/core.h>

namespace zumbra::game {

void DefaultGameServices::RequestInterstitial(std::string_view placement) {
    if (interstitialRequests++ == 0)
        fmt::print(stderr,
                   "Interstitial {} requested: no ads service yet (later requests are only counted)\n",
                   placement);
    lastPlacement.assign(placement);
}

bool DefaultGameServices::ShowRewardedVideo(std::string_view placement, std::function<void(bool)>) {
    ++rewardedVideoRequests;
    lastPlacement.assign(placement);
    return false;
}

}  // namespace zumbra::game
