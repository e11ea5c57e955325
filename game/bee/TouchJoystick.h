#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace zumbra::game {

// The floating on-screen joystick. `xy` is its output: direction and strength, length at most 1.
class TouchJoystick : public Behaviour {
public:
    static TouchJoystick* instance;
    TouchJoystick();
    ~TouchJoystick() override;

    void FrameUpdate() override;

    glm::vec2 xy{0.0f};
    float radius = 100.0f;
    glm::vec2 position{0.0f};
    glm::vec2 ringCenter{0.0f};
    bool isTouching = false;
};

}  // namespace zumbra::game
