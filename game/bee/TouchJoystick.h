#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "game/core/GameContext.h"

namespace zumbra {
class Engine;
class RectFrame;
}

namespace zumbra::game {

// The floating on-screen joystick: appears where the finger goes down, follows a finger that
// drags too far. `xy` is its output: direction and strength, length at most 1. Headless runs
// set Input::scriptedStick instead of touching. It reads each frame's input in the engine's input
// step, after the UI has taken the events it hit, so every FrameUpdate sees this frame's `xy`.
class TouchJoystick : public Behaviour {
public:
    static constexpr Instance<TouchJoystick, &GameContext::touchJoystick> instance{};

    Ref<RectFrame> ring;  // authored UI images; without them the joystick works in screen pixels
    Ref<RectFrame> handle;
    glm::vec2 xy{0.0f};
    float radius = 100.0f;
    glm::vec2 position{0.0f};    // last pointer position, screen pixels
    glm::vec2 ringCenter{0.0f};  // where the ring is, screen pixels (without a ring image)
    bool isTouching = false;

    void OnCreate() override;
    void OnDestroy() override;
    // Gives the joystick its ring and handle images after it was made (the look builds them);
    // the radius follows their sizes and both stay hidden until a finger goes down.
    void SetImages(RectFrame* ringImage, RectFrame* handleImage);

private:
    void ProcessInput();
    void Down(const glm::vec2& at);
    void Up();
    void ShowImages(float alpha);
    Engine* hookEngine_ = nullptr;
    int hookId_ = -1;
};

}  // namespace zumbra::game
