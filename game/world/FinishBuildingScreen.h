#pragma once
#include <functional>

namespace zumbra::game {

// The offer to finish a part-paid island with a rewarded video. The rule lives here; the popup
// with its video button is the screens' (IGameScreens::ShowFinishBuildingPopup).
class FinishBuildingScreen {
public:
    // After a partial payment: with at least the remote share paid ("FINISH_BULDING_PRICE_PERCENT",
    // 0.3), at the remote chance ("FINISH_BULDING_CHANCE", 0.5) and once the player has unlocked an
    // island before, the popup shows with `action` as the video's reward. False when nothing shows.
    static bool CheckIfCanShow(std::function<void()> action, float percentPaid);
};

}  // namespace zumbra::game
