#include "game/bee/TouchJoystick.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace zumbra::game {

TouchJoystick* TouchJoystick::instance = nullptr;

TouchJoystick::TouchJoystick() { instance = this; }
TouchJoystick::~TouchJoystick() {
    if (instance == this) instance = nullptr;
}

void TouchJoystick::FrameUpdate() {
    Engine* e = scene().engine();
    if (!e) return;
    Input& in = e->input();
    if (in.scriptedStick) {
        glm::vec2 v = *in.scriptedStick;
        if (glm::length(v) > 1.0f) v = glm::normalize(v);
        xy = v;
        return;
    }
    for (auto& ev : in.pointerEvents()) {
        if (ev.consumed) continue;
        switch (ev.phase) {
            case PointerPhase::Down:
                isTouching = true;
                position = ringCenter = ev.position;
                if (Time::timeScale() == 0.0f) Time::SetTimeScale(1.0f);
                break;
            case PointerPhase::Move: position = ev.position; break;
            case PointerPhase::Up:
            case PointerPhase::Cancel:
                isTouching = false;
                xy = {0, 0};
                break;
        }
    }
    if (!isTouching) return;
    glm::vec2 local = position - ringCenter;
    const float len = glm::length(local);
    if (len > radius) {
        const glm::vec2 clamped = local / len * radius;
        ringCenter += local - clamped;  // the ring follows a finger that goes too far
        local = clamped;
    }
    xy = radius > 0 ? local / radius : glm::vec2(0.0f);
}

}  // namespace zumbra::game
