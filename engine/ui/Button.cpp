/*
 * Raises and counts clicks while interactable; colours reach the target graphic only in
 * FrameUpdate.
 */
#include "engine/ui/Button.h"

#include "engine/ui/Graphic.h"

namespace zumbra {

void Button::SetTargetGraphic(Graphic* g) {
    // The old graphic would otherwise keep its last pressed or disabled tint, as FrameUpdate
    // writes only to the current target.
    if (Graphic* old = target()) old->tint = glm::vec4(1.0f);
    targetGraphic = Ref<Graphic>(g);
}

Graphic* Button::target() const {
    return targetGraphic.get();
}

void Button::OnCreate() {
    if (!targetGraphic) targetGraphic = Ref<Graphic>(object().Get<Graphic>());
}

void Button::Click() {
    if (!interactable) return;
    ++clicks_;
    onClick.Raise();
}

void Button::SetPressed(bool p) {
    pressed_ = p;
}

void Button::FrameUpdate() {
    if (Graphic* g = target())
        g->tint = !interactable ? disabledColor : pressed_ ? pressedColor : normalColor;
}

}  // namespace zumbra
