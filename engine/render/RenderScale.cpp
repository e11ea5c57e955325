#include "engine/render/RenderScale.h"

#include <algorithm>
#include <cmath>

namespace zumbra {

namespace {
// Quantised so the target's size settles instead of wandering by a pixel each frame.
float Quantise(float s) {
    return std::clamp(std::round(s * 32.0f) / 32.0f, RenderScale::kMin, 1.0f);
}
}  // namespace

void RenderScale::SetFixed(float scale) {
    dynamic_ = false;
    scale_ = Quantise(std::isfinite(scale) ? scale : 1.0f);
    smoothed_ = -1.0f;
}

void RenderScale::SetDynamic(float budgetMs) {
    dynamic_ = true;
    budgetMs_ = std::isfinite(budgetMs) && budgetMs > 0.0f ? budgetMs : 1000.0f / 60.0f;
    scale_ = 1.0f;
    smoothed_ = -1.0f;
    settle_ = 0;
}

void RenderScale::Report(float frameMs) {
    if (!dynamic_ || !std::isfinite(frameMs) || frameMs <= 0.0f) return;
    if (settle_ > 0) {
        --settle_;
        return;
    }
    smoothed_ = smoothed_ < 0.0f ? frameMs : smoothed_ * 0.7f + frameMs * 0.3f;
    float next = scale_;
    if (smoothed_ > budgetMs_) {
        // The pixel work goes with the scale squared; aim a little under the budget.
        next = scale_ * std::clamp(std::sqrt(budgetMs_ * 0.92f / smoothed_), 0.8f, 0.97f);
    } else if (smoothed_ < budgetMs_ * 0.75f) {
        next = scale_ * 1.04f;
    }
    next = Quantise(next);
    if (next != scale_) {
        scale_ = next;
        settle_ = 4;  // the queries still in flight measured the old scale
        smoothed_ = -1.0f;
    }
}

}  // namespace zumbra
