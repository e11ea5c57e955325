/*
 * Turns experience into two texts and a bar width between the minimum and the width the bar was
 * authored with.
 */
#include "game/ui/LevelProgressBar.h"

#include <algorithm>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/RectFrame.h"
#include "game/core/GameUtil.h"

namespace zumbra::game {

void LevelProgressBar::OnCreate() {
    Init();
}

void LevelProgressBar::Init() {
    if (initialized_) return;
    initialized_ = true;
    // The authored width is the full width, so it must be read before the first resize;
    // SetProgressAndLevel calls Init itself in case it runs before OnCreate.
    if (RectFrame* f = progressBar.get()) maxBarWidth_ = f->sizeDelta.x;
}

void LevelProgressBar::SetProgressAndLevel(int currentExp, int targetExp, int targetLevel) {
    Init();
    if (Text* t = expLabel.get())
        t->text = GameUtil::FormatNumber(currentExp) + "/" + GameUtil::FormatNumber(targetExp);
    if (Text* t = levelLabel.get()) t->text = std::to_string(targetLevel);
    // Remote values can make the target 0 (then the bar shows full) or the experience exceed it.
    ratio_ = targetExp > 0 ? std::clamp(float(currentExp) / float(targetExp), 0.0f, 1.0f) : 1.0f;
    // With a minimum of 8 and a full width of 208, 25 of 100 experience gives 58.
    if (RectFrame* f = progressBar.get()) f->sizeDelta.x = minimumBarWidth + (maxBarWidth_ - minimumBarWidth) * ratio_;
}

}  // namespace zumbra::game
