/*
 * Looks up the button's parts once in Bind, then copies the state of the helper bees' AddBeeButton
 * onto them every frame. Taps go the other way, from the button's click event to that same rule
 * object, so no button state is kept here. Until Bind has been given a root, the frame update does
 * nothing.
 */
#include "game/ui/AddBeeButtonView.h"

#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/world/HelperBeesManager.h"

namespace zumbra::game {

void AddBeeButtonView::Bind(SceneObject* r) {
    root_ = r;
    if (!root_) return;
    button_ = root_->Get<Button>();
    if (SceneObject* l = root_->FindChild("Label")) label_ = l->Get<Text>();
    plusObject_ = root_->FindChild("Plus");
    if (plusObject_) plus_ = plusObject_->Get<Image>();
    video_ = root_->FindChild("Video");
    icon_ = root_->FindChild("BeeIcon");
    if (button_)
        token_ = button_->onClick.Subscribe([] {
            HelperBeesManager* m = HelperBeesManager::instance;
            if (!m) return;
            // With stored bees the button spends one; without, it asks for a video.
            if (m->addBeeButton.plusShown)
                m->addBeeButton.OnPlusTap();
            else
                m->addBeeButton.OnVideoTap();
        });
}

void AddBeeButtonView::OnDestroy() {
    // The token is 0 until Bind subscribes, so an unbound view has nothing to remove.
    if (button_ && token_) button_->onClick.Unsubscribe(token_);
}

void AddBeeButtonView::FrameUpdate() {
    HelperBeesManager* m = HelperBeesManager::instance;
    if (!m || !root_ || !root_->alive()) return;
    const AddBeeButton& b = m->addBeeButton;
    // Active states and text are compared first, so they are set only on a change.
    if (root_->activeSelf() != b.shown) root_->SetActive(b.shown);
    if (!b.shown) return;
    if (plusObject_ && plusObject_->activeSelf() != b.plusShown) plusObject_->SetActive(b.plusShown);
    if (video_ && video_->activeSelf() != b.videoShown) video_->SetActive(b.videoShown);
    if (label_ && label_->text != b.label) label_->SetText(b.label);
    if (plus_) {
        // The rules' colour tints this green: a white plusColor gives exactly the green, a darker
        // one dims it.
        plus_->color = b.plusColor * glm::vec4(0.36f, 0.75f, 0.29f, 1.0f);
        plusObject_->localScale = glm::vec3(b.plusScale, b.plusScale, 1.0f);
    }
    if (icon_) {
        icon_->localScale = glm::vec3(b.beeIconScale, b.beeIconScale, 1.0f);
        icon_->SetLocalEulerDegrees({0.0f, 0.0f, b.beeIconRoll});
    }
}

}  // namespace zumbra::game
