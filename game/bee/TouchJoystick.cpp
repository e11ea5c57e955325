#include "game/bee/TouchJoystick.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectFrame.h"

namespace zumbra::game {

void TouchJoystick::OnCreate() {
    SetImages(ring.get(), handle.get());
    hookEngine_ = scene().engine();
    if (hookEngine_) {
        // Order 1: after the UI (order 0) has marked the events that hit it.
        hookId_ = hookEngine_->AddInputHook(
            [self = Ref<TouchJoystick>(this)] {
                if (self && self->isActiveAndEnabled()) self->ProcessInput();
            },
            1);
    }
    // Made after this frame's input step: this frame's events are read now, before any FrameUpdate.
    if (isActiveAndEnabled()) ProcessInput();
}

void TouchJoystick::OnDestroy() {
    if (hookEngine_ && hookId_ >= 0 && Engine::Current() == hookEngine_) hookEngine_->RemoveInputHook(hookId_);
    hookId_ = -1;
}

void TouchJoystick::SetImages(RectFrame* ringImage, RectFrame* handleImage) {
    ring = ringImage;
    handle = handleImage;
    if (ring && handle) radius = (ring->sizeDelta.x - handle->sizeDelta.x) / 2.0f - 5.0f;
    if (radius <= 0.0f) radius = 1.0f;
    ShowImages(isTouching ? 0.5f : 0.0f);
}

void TouchJoystick::ShowImages(float alpha) {
    for (RectFrame* f : {ring.get(), handle.get()}) {
        if (!f) continue;
        if (auto* g = f->object().Get<Graphic>()) g->color = {1.0f, 1.0f, 1.0f, alpha};
    }
}

void TouchJoystick::Down(const glm::vec2& at) {
    isTouching = true;
    position = ringCenter = at;
    if (RectFrame* r = ring.get()) r->anchoredPosition += r->ScreenToLocal(at);
    ShowImages(0.5f);
    if (Time::timeScale() == 0.0f) Time::SetTimeScale(1.0f);
}

void TouchJoystick::Up() {
    isTouching = false;
    ShowImages(0.0f);
    xy = {0.0f, 0.0f};
    if (RectFrame* h = handle.get()) h->anchoredPosition = {0.0f, 0.0f};
}

void TouchJoystick::ProcessInput() {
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
                Down(ev.position);
                break;
            case PointerPhase::Move:
                position = ev.position;
                break;
            case PointerPhase::Up:
            case PointerPhase::Cancel:
                Up();
                break;
        }
    }
    if (!isTouching) return;
    RectFrame* r = ring.get();
    glm::vec2 local = r ? r->ScreenToLocal(position) : position - ringCenter;
    // A finger held where it went down does not steer: the ring's inverse placement leaves float
    // dust of a ten-thousandth of a unit there.
    if (glm::length(local) < 0.01f) local = glm::vec2(0.0f);
    const float len = glm::length(local);
    if (len > radius) {
        const glm::vec2 clamped = local / len * radius;
        // The ring follows a finger that goes too far.
        if (r)
            r->anchoredPosition += local - clamped;
        else
            ringCenter += local - clamped;
        local = clamped;
    }
    if (RectFrame* h = handle.get()) h->anchoredPosition = local;
    xy = radius > 0.0f ? local / radius : glm::vec2(0.0f);
}

}  // namespace zumbra::game
