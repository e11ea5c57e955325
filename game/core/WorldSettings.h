#pragma once
#include <string>

#include "game/core/GameContext.h"

namespace zumbra::game {

// Which world is running and which entry of the world list the player has reached.
class WorldSettings {
public:
    static constexpr Instance<WorldSettings, &GameContext::worldSettings> instance{};
    explicit WorldSettings(int worldId);

    int worldId;
    int levelId;  // "LevelId" when the world started

    bool IsLastWorld() const;
    bool IsLinearWorld() const { return worldId == 2 || worldId == 3; }
    void OnNewWorldUnlocked();
    void GoToNewWorld();
    // Set once the next world is unlocked: the old world's per-world keys must not be written again.
    bool worldLeft() const { return worldLeft_; }

    static void LoadWorld(int levelId);
    static void LoadWorld();
    static std::string WorldName(int levelId);  // clamped into the list
    static int WorldCount();
    // Deletes "Honey", "MoneyFloat", "DiamondsFloat", "StackSize", "HelperBeeCount" in that order.
    static void DeletePerWorldKeys();

private:
    bool worldLeft_ = false;
};

}  // namespace zumbra::game
