#include "game/ui/HintPanel.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "game/ui/UIFrames.h"
#include "game/util/TweenMath.h"

namespace zumbra::game {

void HintPanel::OnCreate() {
    EnsureBuilt();
}

void HintPanel::OnEnable() {
    EnsureBuilt();
    counter = 0.0f;
}

void HintPanel::EnsureBuilt() {
    if (panel_) return;
    Scene& s = scene();
    auto* canvas = object().Get<Canvas>();
    if (!canvas) canvas = object().AddBehaviour<Canvas>();
    canvas->referenceResolution = {1080, 1920};
    canvas->sortOrder = 2;
    // Low on the screen, where it hides least of the way ahead (the camera looks ahead of the bee);
    // it takes no pointers, so a finger on it steers on.
    RectFrame* panel = ui::Frame(s, "Panel", &object(), {0.5f, 0}, {920, 170}, {0, 110}, {0.5f, 0});
    ui::AddImage(panel, "rounded", {0.18f, 0.16f, 0.32f, 0.82f});
    const bool withIcon = !icon.empty();
    if (withIcon)
        ui::AddImage(ui::Frame(s, "Icon", &panel->object(), {0, 0.5f}, {120, 120}, {36, 0}, {0, 0.5f}),
                     icon.c_str(), glm::vec4(1.0f));
    RectFrame* textFrame = ui::Frame(s, "Text", &panel->object(), {1, 0.5f}, {withIcon ? 720.0f : 860.0f, 150},
                                     {-30, 0}, {1, 0.5f});
    Text* t = ui::AddText(textFrame, 44, 1);
    t->text = text;
    panel_ = Ref<RectFrame>(panel);
    label_ = Ref<Text>(t);
}

void HintPanel::LateFrameUpdate() {
    if (Text* t = label_.get(); t && t->text != text) t->text = text;
    if (counter >= 1.0f) return;
    counter = std::min(1.0f, counter + 3.0f * Time::unscaledDeltaTime());
    if (RectFrame* p = panel_.get()) p->scale = glm::vec2(0.1f + 0.9f * TweenMath::TweenShowSmooth(counter, 0.7f, 1.15f));
}

}  // namespace zumbra::game
