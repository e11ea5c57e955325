#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/world/Template.h"
#include "game/core/GameContext.h"
#include "game/core/IGameScreens.h"
#include "game/ui/HudCanvas.h"

namespace zumbra {
class Canvas;
}  // namespace zumbra

namespace zumbra::game {

class BeeUpgradeScreen;
class HiveUpgradeScreen;
class RVPopup;
class RVSmallPopup;
class SettingsOverlay;
class UIPopup;

enum class GameInfoShowState { Show = 0, Hide = 1, None = 2 };

// The world's screens: the heads-up display, the popups and the upgrade screens. Builds the
// heads-up display and instantiates the screens from their templates (content/templates) when the
// world is created, headless runs included, so rules, taps and reports see the same screens the
// window shows.
class UIManager : public Behaviour, public IGameScreens {
public:
    static constexpr Instance<UIManager, &GameContext::uiManager> instance{};
    static constexpr float GAME_INFO_MOVE_DELTA_X = 520.0f;
    static constexpr float GAME_INFO_MOVE_SPEED = 1.5f;

    Ref<BeeUpgradeScreen> beeUpgradeScreen;
    Ref<HiveUpgradeScreen> hiveUpgradeScreen;
    Ref<SettingsOverlay> settingsOverlay;
    Ref<UIPopup> noAd;
    Ref<RVPopup> finishBuildingScreen;
    Ref<RVSmallPopup> rvSmallPopup;
    Ref<Canvas> gameInfoCanvas;
    Ref<Canvas> popupsCanvas;
    Ref<SceneObject> leftGameInfo, rightGameInfo;
    Ref<SceneObject> tutorialsCanvas;

    GameInfoShowState gameInfoVisState = GameInfoShowState::None;
    float gameInfoVisCounter = 0.0f;  // 0 = in place, 1 = moved out
    bool showLevelHint = false;
    float levelHintAnimCounter = 0.0f;

    void OnCreate() override;
    // After the islands are set up: hooks the bee's counters and haptics to the screens.
    virtual void Init();
    void FrameUpdate() override;
    void OnDestroy() override;

    // The bee's money on screen changed: price buttons follow it.
    void ForceCashUpdate();
    void ShowGameInfo();
    void HideGameInfo();
    void ShowGameInfoAnimated();
    void HideGameInfoAnimated();
    void ShowTutorialHint(const Template& hint);
    void HideTutorialHint();
    void ShowLevelProgressBarHint();
    void HideLevelProgressBarHint();

    // What world objects open (also as the world's screens, GameContext::screens()). A screen
    // opened by one owner is closed only by that owner.
    void ShowBeeUpgradeScreen(const void* owner) override;
    void HideBeeUpgradeScreen(const void* owner) override;
    void ShowHiveUpgradeScreen(const void* owner, int hiveLevel, std::function<void()> hiveUpgradeAction);
    void HideHiveUpgradeScreen(const void* owner);
    // The offer to finish a part-paid island by video; false when it cannot show now.
    bool ShowFinishBuildingPopup(std::function<void()> onVideoWatched) override;
    void HideFinishBuildingPopup() override;
    void ShowSettings();
    void ShowNoVideo();  // "no video available" for a video button that found none

    const HudCanvas& hud() const { return hud_; }
    // Every popup the manager knows, and the class names of the screens now on screen.
    std::vector<UIPopup*> Popups() const;
    std::vector<std::string> Shown() const;

private:
    void Build();
    void PlaceGameInfo();
    void FollowBridges();
    bool built_ = false;
    bool bridgesAskHint_ = false;
    HudCanvas hud_;
    glm::vec2 leftBase_{0.0f}, rightBase_{0.0f};
    Ref<SceneObject> tutorialHint_;
    GameContext* screensOf_ = nullptr;  // the context whose screens this manager is
    std::shared_ptr<const Life> screensLife_;
};

// The offer to restore eaten flowers; told how much of the visible land is left uneaten (0–1).
// The game manager keeps one per world.
class RestoreFlowersButton {
public:
    static constexpr Instance<RestoreFlowersButton, &GameContext::restoreFlowersButton> instance{};
    void SetVisibility(float uneatenFraction) { lastVisibility = uneatenFraction; }
    float lastVisibility = 1.0f;
};

}  // namespace zumbra::game
