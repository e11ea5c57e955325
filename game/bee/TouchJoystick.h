#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace zumbra {
class RectFrame;
}

namespace zumbra::game {

// The floating on-screen joystick: appears where the finger goes down, follows a finger that
// drags too far. `xy` is its output: direction and strength, length at most 1. Headless runs
// set Input::scriptedStick instead of touching.
class TouchJoystick : public Behaviour {
public:
    static TouchJoystick* instance;
    TouchJoystick();
    ~TouchJoystick() override;

    Ref<RectFrame> ring;  // authored UI images; without them the joystick works in screen pixels
    Ref<RectFrame> handle;
    glm::vec2 xy{0.0f};
    float radius = 100.0f;
    glm::vec2 position{0.0f};    // last pointer position, screen pixels
    glm::vec2 ringCenter{0.0f};  // where the ring is, screen pixels (without a ring image)
    bool isTouching = false;

    void OnCreate() override;
    void FrameUpdate() override;

private:
    void Down(const glm::vec2& at);
    void Up();
    void ShowImages(float alpha);
};

}  // namespace zumbra::game
