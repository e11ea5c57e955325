#pragma once
#include <functional>

namespace zumbra::game {

// The screens the world's rules open and close (the bee upgrade screen of the upgrade building,
// the finish-building offer). The UI manager installs its own on the world's context
// (GameContext::SetScreens); until then NoGameScreens keeps what was asked.
class IGameScreens {
public:
    virtual ~IGameScreens() = default;
    // A screen opened for one owner is closed only by that owner.
    virtual void ShowBeeUpgradeScreen(const void* owner) = 0;
    virtual void HideBeeUpgradeScreen(const void* owner) = 0;
    // The finish-building popup with its video button; onVideoWatched runs once the video was
    // watched. False when no popup can show now (nothing is kept then).
    virtual bool ShowFinishBuildingPopup(std::function<void()> onVideoWatched) = 0;
    virtual void HideFinishBuildingPopup() = 0;
};

// No screens: the bee upgrade screen is only remembered as shown, no popup can show.
class NoGameScreens : public IGameScreens {
public:
    void ShowBeeUpgradeScreen(const void* owner) override {
        beeUpgradeOwner = owner;
        ++beeUpgradeShows;
    }
    void HideBeeUpgradeScreen(const void* owner) override {
        if (beeUpgradeOwner == owner) beeUpgradeOwner = nullptr;
    }
    bool beeUpgradeShown() const { return beeUpgradeOwner != nullptr; }
    bool ShowFinishBuildingPopup(std::function<void()>) override { return false; }
    void HideFinishBuildingPopup() override {}

    const void* beeUpgradeOwner = nullptr;
    int beeUpgradeShows = 0;
};

}  // namespace zumbra::game
