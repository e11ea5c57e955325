#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "game/core/GameServices.h"

namespace zumbra::testing {

// Game services that record what the game asked for; a video is available only when told, and
// then ends with `watched`.
struct RecordingServices : game::IGameServices {
    void RequestInterstitial(std::string_view placement) override {
        ++interstitials;
        lastPlacement.assign(placement);
    }
    void CheckRateUs() override { ++rateUsChecks; }
    bool ShowRewardedVideo(std::string_view placement, std::function<void(bool)> onClosed) override {
        ++videos;
        lastPlacement.assign(placement);
        if (!videoAvailable) return false;
        onClosed(watched);
        return true;
    }

    bool videoAvailable = false;
    bool watched = true;
    int interstitials = 0, rateUsChecks = 0, videos = 0;
    std::string lastPlacement;
};

}  // namespace zumbra::testing
