/*
 * Drives a popup with one counter that runs between 0 (shrunk, overlay clear) and 1 (full size,
 * dimmed). Show and Hide only choose the direction; FrameUpdate moves the counter and SetAnimation
 * turns it into scale and alpha. Reversing midway carries on from the current counter, so the
 * panel does not jump.
 */
#include "game/ui/UIPopup.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectFrame.h"
#include "game/util/TweenMath.h"

namespace zumbra::game {

const char* UIPopup::StateName(UIPopupState s) {
    switch (s) {
        case UIPopupState::Idle:
            return "Idle";
        case UIPopupState::Show:
            return "Show";
        case UIPopupState::Hide:
            return "Hide";
    }
    return "Idle";
}

void UIPopup::FindParts() {
    if (!panel)
        if (SceneObject* p = object().Find("Panel")) panel = Ref<RectFrame>(p->Get<RectFrame>());
    if (!blackOverlay)
        if (SceneObject* o = object().Find("BlackOverlay")) blackOverlay = Ref<Image>(o->Get<Image>());
}

void UIPopup::OnCreate() {
    FindParts();
    SetAnimation();  // the panel starts at 0.1 of its size, the overlay clear
}

void UIPopup::Show() {
    FindParts();
    state_ = UIPopupState::Show;
    if (!object().activeSelf()) object().SetActive(true);
}

void UIPopup::Hide() {
    if (!object().activeSelf()) return;
    state_ = UIPopupState::Hide;
}

void UIPopup::SetVisibility(bool show) {
    if (show)
        Show();
    else
        Hide();
}

void UIPopup::ShowFor(const void* owner) {
    owner_ = owner;
    Show();
}

void UIPopup::HideFor(const void* owner) {
    if (owner_ != nullptr && owner_ != owner) return;
    owner_ = nullptr;
    Hide();
}

bool UIPopup::visible() const {
    // A fully shown popup is Idle as well, with its counter at 1, so the state alone cannot tell
    // it from a closed one.
    return object().activeInHierarchy() && (state_ != UIPopupState::Idle || counter_ > 0.0f);
}

void UIPopup::FrameUpdate() {
    if (state_ == UIPopupState::Idle) return;
    // Real time: popups open while the game is paused as well.
    const float dt = Time::unscaledDeltaTime();
    // The hide speed is negative, so the same addition runs the counter back down.
    const float speed = state_ == UIPopupState::Show ? timeScaleShow_ : timeScaleHide_;
    if (TweenMath::UpdateIn01Range(counter_, speed * dt)) {
        // The object goes off only once the shrink has ended; a finished Show leaves it on.
        if (state_ == UIPopupState::Hide) object().SetActive(false);
        state_ = UIPopupState::Idle;
    }
    SetAnimation();
}

void UIPopup::SetAnimation() {
    // Example: counter 0.5 gives t = 0.75, a scale of 0.1 + 0.9 * 0.75 = 0.775 and an overlay
    // alpha of 0.45.
    const float t = TweenMath::TweenIn(counter_);
    const float s = MIN_SCALE + DELTA_SCALE * t;
    if (RectFrame* p = panel.get(); p && p->scale.x != s * panelScale) p->scale = glm::vec2(s * panelScale);
    if (Image* i = blackOverlay.get()) i->color = glm::vec4(0.0f, 0.0f, 0.0f, 0.6f * t);
}

}  // namespace zumbra::game
