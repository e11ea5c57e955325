#pragma once
#include "game/core/GameContext.h"

namespace zumbra::game {

// Helper bees of the world: earned over time and by eaten flowers.
class HelperBeesManager {
public:
    static constexpr Instance<HelperBeesManager, &GameContext::helperBeesManager> instance{};
    void FrameUpdate() {}
    void Load();
    void Save() const;
    int liveBees() const { return liveBees_; }

private:
    int liveBees_ = 0;
};

}  // namespace zumbra::game
