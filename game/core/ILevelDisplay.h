#pragma once

namespace zumbra::game {

// Shows the player's experience and level (the heads-up display's level bar); PlayerData tells it
// through GameContext::levelDisplay.
class ILevelDisplay {
public:
    virtual ~ILevelDisplay() = default;
    virtual void SetLevel(int exp, int expToNextLevel, int level) = 0;
};

}  // namespace zumbra::game
