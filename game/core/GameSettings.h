#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zumbra {
struct AudioClip;
}

namespace zumbra::game {

// The sound settings asset: master volume and one clip per game event.
class GameSettings {
public:
    static constexpr std::array<std::string_view, 24> kClipNames = {
        "Music",           "Ambient",       "BeeMovement",   "FlowerEat",        "FlowerGrow",
        "Honey",           "NewLand",       "LevelUnlocked", "ExitWorld",        "OpenHive",
        "WindMillLoop",    "HelperBeeCollect", "HelperBeeUse", "BuySwarmBee",    "OpenGift",
        "FallingGift",     "OpenPadlock",   "OpenChest",     "OpenCage",         "UpgradeEating",
        "UpgradeMagnet",   "RestoreFlowersButton", "VipScreenShown", "VipTokenLanded"};

    // The running world's settings, loaded from content/GameSettings.json on first use in it.
    static GameSettings& Get();
    static std::unique_ptr<GameSettings> Load();
    // Where clips come from (the audio layer installs its synthesizer); worlds that load their
    // settings afterwards take their clips from it.
    static void SetClipSource(std::function<std::shared_ptr<AudioClip>(const std::string& name)> source);

    float audioVolume = 1.0f;
    std::shared_ptr<AudioClip> Clip(std::string_view name) const;  // null when the asset has none

    std::shared_ptr<AudioClip> Music, Ambient, BeeMovement, FlowerEat, FlowerGrow, Honey, NewLand, LevelUnlocked,
        ExitWorld, OpenHive, WindMillLoop, HelperBeeCollect, HelperBeeUse, BuySwarmBee, OpenGift, FallingGift,
        OpenPadlock, OpenChest, OpenCage, UpgradeEating, UpgradeMagnet, RestoreFlowersButton, VipScreenShown,
        VipTokenLanded;

private:
    void Read();
};

}  // namespace zumbra::game
