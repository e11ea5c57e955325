/*
 * Shows an amount and bumps its label on a rise: SetCount raises the scale, and FrameUpdate
 * applies it and lets it decay to 1.
 */
#include "game/ui/UICounter.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectFrame.h"
#include "game/core/GameUtil.h"

namespace zumbra::game {

void UICounter::OnCreate() {
    returnSpeed = returnInterval > 0 ? 0.3f / returnInterval : 0.3f;
}

void UICounter::Show(int count) {
    currentCount = count;
    if (Text* t = label.get()) t->text = GameUtil::FormatNumber(count);
}

void UICounter::SetInitialValue(int count) {
    Show(count);
}

void UICounter::SetCount(int count) {
    // At most one bump per addInterval, so quick gains don't pile up; the amount itself is still
    // updated.
    if (count > currentCount && scaleDelay <= 0) {
        scale = std::min(scale + addScale, MAX_SCALE);
        scaleDelay = addInterval;
    }
    Show(count);
}

void UICounter::FrameUpdate() {
    const float dt = Time::deltaTime();
    if (Text* t = label.get()) {
        if (RectFrame* f = t->object().Get<RectFrame>(); f && f->scale.x != scale) {
            f->scale = glm::vec2(scale);
            // The icon gets twice the label's excess: 1.16 on the label gives 1.32 here.
            if (RectFrame* i = icon.get()) i->scale = glm::vec2(1.0f + 2.0f * (scale - 1.0f));
        }
    }
    scale = std::max(scale - returnSpeed * dt, 1.0f);
    scaleDelay -= dt;
}

}  // namespace zumbra::game
