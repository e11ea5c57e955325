#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace zumbra::game {

class BeeModel;
class InteractiveObject;

// Points the player at what has just become openable (an object made a bee-arrow target when its
// key was found): an arrow bobs over it, and the bee's compass arrow turns to it while it is more
// than 8 units away. The most recent target wins; an object that is opened stops being one.
class BeeArrowVisual : public Behaviour {
public:
    static constexpr float ARROW_BASE_Y = 12.0f;
    static constexpr float ARROW_DELTA_Y = 4.0f;
    static constexpr float SHOW_DISTANCE_SQR = 64.0f;

    Ref<BeeModel> beeModel;
    float arrowCounter = 0.0f;

    // The current target, or null.
    InteractiveObject* target() const;
    void OnCreate() override;
    void LateFrameUpdate() override;

private:
    std::vector<Ref<InteractiveObject>> targets_;  // in the order they became targets
    SceneObject* arrow_ = nullptr;
};

}  // namespace zumbra::game
