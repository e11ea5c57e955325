/*
 * Runs the checks for offering to finish a part-paid item, and if they pass shows a popup whose
 * reward runs the action and then closes it.
 */
#include "game/world/FinishBuildingScreen.h"

#include "engine/core/Random.h"
#include "game/core/GameContext.h"
#include "game/core/IGameScreens.h"
#include "game/core/PlayerData.h"
#include "sdk/Helpers.h"

namespace zumbra::game {

bool FinishBuildingScreen::CheckIfCanShow(std::function<void()> action, float percentPaid) {
    if (!action) return false;
    const float threshold = sdk::Helpers::GetRemoteParameterFloat("FINISH_BULDING_PRICE_PERCENT", 0.3f);
    // Written as a negated >= so that a NaN share is refused too.
    if (!(percentPaid >= threshold)) return false;
    // Never before the player's first island of its own.
    PlayerData* pd = PlayerData::instance;
    if (!pd || pd->totalUnlockedIslands <= 0) return false;
    const float chance = sdk::Helpers::GetRemoteParameterFloat("FINISH_BULDING_CHANCE", 0.5f);
    if (!(chance >= Random::Value())) return false;
    auto life = GameContext::Get().life();
    return GameContext::Get().screens().ShowFinishBuildingPopup([action = std::move(action), life] {
        // The reward comes later, so life is captured by value and checked first.
        if (!life->alive) return;
        action();
        GameContext::Get().screens().HideFinishBuildingPopup();
    });
}

}  // namespace zumbra::game
