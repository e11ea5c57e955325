#include "game/world/Bridge.h"

#include "game/core/GameManager.h"

namespace zumbra::game {

void Bridge::Init() {
    InitPrice();
    if (GameManager::instance)
        ApplyBridge(GameManager::instance->worldBalance, bridgeId, price, levelToUnlock);
    Setup();
}

void Bridge::CameraAnimatorPlay(CameraAnimator& animator) {
    object().AddBehaviour<SimpleCameraWait>()->Setup(animator, 1.0f);
}

void ExitIsland::Init() {
    InitPrice();
    unlockCurrency = Currency::Diamonds;
    if (GameManager::instance) price = EffectiveExitPrice(GameManager::instance->worldBalance, price);
    Setup();
}

void ExitIsland::CameraAnimatorPlay(CameraAnimator& animator) {
    object().AddBehaviour<SimpleCameraWait>()->Setup(animator, 1.0f);
}

}  // namespace zumbra::game
