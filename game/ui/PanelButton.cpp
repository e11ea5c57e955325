/*
 * Switches between two child faces and points the button at the visible one. Each call that
 * changes something looks for missing parts first, so it also works before OnCreate.
 */
#include "game/ui/PanelButton.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

namespace zumbra::game {

void PanelButton::FindParts() {
    // A reference that is already set is kept; the child names are only the default.
    if (!buttonCash) buttonCash = Ref<SceneObject>(object().Find("CashFace"));
    if (!buttonVideo) buttonVideo = Ref<SceneObject>(object().Find("VideoFace"));
    if (!priceLabel)
        if (SceneObject* p = object().Find("CashFace/PriceLabel")) priceLabel = Ref<Text>(p->Get<Text>());
}

void PanelButton::OnCreate() { FindParts(); }

void PanelButton::SetupVisibility(bool showCash, Button* button) {
    FindParts();
    cashShown_ = showCash;
    SceneObject* cash = buttonCash.get();
    SceneObject* video = buttonVideo.get();
    if (cash) cash->SetActive(showCash);
    if (video) video->SetActive(!showCash);
    // Moves the press effect to the face just shown; otherwise the button would go on working on
    // the hidden one.
    if (SceneObject* face = showCash ? cash : video; face && button) button->SetTargetGraphic(face->Get<Graphic>());
}

void PanelButton::SetPriceLabel(const std::string& text) {
    FindParts();
    if (Text* t = priceLabel.get()) t->text = text;
}

std::string PanelButton::price() const {
    // Empty when the label hasn't been found; being const, this doesn't search for it.
    const Text* t = priceLabel.get();
    return t ? t->text : std::string();
}

}  // namespace zumbra::game
