/*
 * Shows the bee upgrade screen when the interact counter fills and hides it when the counter runs
 * down or the building is disabled. shownUpgradeUI pairs the two calls, so repeated notifications
 * neither open nor close the screen twice.
 */
#include "game/world/UpgradeBuilding.h"

#include "engine/storage/SettingsStore.h"
#include "game/bee/Bee.h"
#include "game/core/BalanceManager.h"
#include "game/core/GameContext.h"
#include "game/core/IGameScreens.h"
#include "game/core/StoredKeys.h"
#include "game/currency/BeeCurrencyVault.h"
#include "game/util/TweenMath.h"

namespace zumbra::game {

bool UpgradeBuilding::Init() {
    timeSpeed = 2.2f;
    showHint = true;
    return false;
}

void UpgradeBuilding::UpdateInteractAnimation() {
    object().localScale = glm::vec3(1.0f + 0.15f * TweenMath::TweenIn(interactCounter));
}

void UpgradeBuilding::OnInteractCounterUp() {
    if (shownUpgradeUI) return;
    auto& prefs = Prefs::Get();
    // The gift is added before the screen opens, so the price is already covered when it appears.
    // The flag is stored only after the money was added: without a bee or vault, the next visit
    // tries again.
    if (prefs.GetInt(keys::kMoneyForFirstUpgradeGiven, 0) == 0) {
        Bee* bee = Bee::instance;
        if (bee && bee->vault) {
            bee->vault->Vault(Currency::Money).Add(BalanceManager::CalculateHoneyCollectionUpgradePrice(0));
            prefs.SetInt(keys::kMoneyForFirstUpgradeGiven, 1);
        }
    }
    GameContext::Get().screens().ShowBeeUpgradeScreen(this);
    shownUpgradeUI = true;
}

void UpgradeBuilding::OnInteractCounterDown() {
    if (!shownUpgradeUI) return;
    GameContext::Get().screens().HideBeeUpgradeScreen(this);
    // Cleared so that the next approach can open the screen again.
    shownUpgradeUI = false;
}

void UpgradeBuilding::OnDisable() {
    // Switched off by the visibility volume with the screen open: nobody else would close it.
    OnInteractCounterDown();
}

}  // namespace zumbra::game
