#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace zumbra {

class Graphic;

// Clicked when a pointer goes down and up on it. The target graphic shows the pressed and
// disabled states; it can be swapped (a price face and a video face of the same button).
class Button : public Behaviour {
public:
    Event<> onClick;
    bool interactable = true;
    glm::vec4 normalColor{1.0f};
    glm::vec4 pressedColor{0.8f, 0.8f, 0.8f, 1.0f};
    glm::vec4 disabledColor{0.6f, 0.6f, 0.6f, 0.7f};
    Ref<Graphic> targetGraphic;

    void SetTargetGraphic(Graphic* g);
    Graphic* target() const;
    void Click();  // what a tap does (also for tests and keyboard shortcuts)
    void SetPressed(bool pressed);
    bool pressed() const { return pressed_; }
    int clicks() const { return clicks_; }

    void OnCreate() override;
    void FrameUpdate() override;

private:
    bool pressed_ = false;
    int clicks_ = 0;
};

}  // namespace zumbra
