/*
 * The offer's owner sets type, visibility and reward; the late update moves the counter towards
 * shown or hidden and scales the frame from it.
 */
#include "game/ui/RVSmallPopup.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectFrame.h"
#include "game/util/TweenMath.h"

namespace zumbra::game {

const char* RVSmallPopup::Caption(RVSmallPopupType type) {
    switch (type) {
        case RVSmallPopupType::Lock:
            return "Watch a video<br>to open the way";
        case RVSmallPopupType::Cage1:
            return "Watch a video<br>to free the bees";
        case RVSmallPopupType::Cage2:
            return "Watch a video<br>for new bees now";
    }
    return "";
}

void RVSmallPopup::OnCreate() {
    if (Button* b = button.get(); b && !subscribed_) {
        subscribed_ = true;
        b->onClick.Subscribe([self = Ref<RVSmallPopup>(this)] {
            if (self && self->shown && self->reward_) {
                // Runs a copy, because the reward may lead to SetVisibility, which replaces
                // reward_ while it would still be running.
                auto reward = self->reward_;
                reward();
            }
        });
    }
}

void RVSmallPopup::SetVisibility(RVSmallPopupType type, bool show, std::function<void()> onVideoWatched) {
    if (Text* t = caption.get()) t->text = Caption(type);
    reward_ = std::move(onVideoWatched);
    // Caption and reward above are refreshed even when the visibility stays the same.
    if (show == shown) return;
    shown = show;
    // Only showing acts at once. Hiding leaves the object active so that the late update can
    // finish the pop-out and then switch it off.
    if (show) object().SetActive(true);
}

void RVSmallPopup::LateFrameUpdate() {
    // A full pop takes a quarter of a second in unscaled time; a change of mind midway continues
    // from the current counter.
    counter = std::clamp(counter + (shown ? 4.0f : -4.0f) * Time::unscaledDeltaTime(), 0.0f, 1.0f);
    if (RectFrame* f = frame.get())
        f->scale = glm::vec2(shown ? 0.1f + 0.9f * TweenMath::TweenShowSmooth(counter, 0.7f, 1.2f) : counter);
    if (!shown && counter <= 0.0f) object().SetActive(false);
}

}  // namespace zumbra::game
