#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "game/core/GameContext.h"

namespace zumbra::game {

// A list of tutorial steps authored in the world.
class TutorialStepList : public Behaviour {};

// Leads a new player step by step; the step reached is stored as "TutorialStep".
class TutorialManager {
public:
    static constexpr Instance<TutorialManager, &GameContext::tutorialManager> instance{};
    void Init(const std::vector<TutorialStepList*>& lists);
    void FrameUpdate() {}
    int step = -1;
    bool hasArrow() const { return false; }

private:
    std::vector<TutorialStepList*> lists_;
};

}  // namespace zumbra::game
