/*
 * Animates the amount text above a vault. SetText and SetAmountText change the words and can add a
 * pulse, and CustomUpdate lets the pulse fade while it raises or lowers the label. Setup must come
 * first, since it records the resting place and size that CustomUpdate works from.
 */
#include "game/currency/CurrencyLabel.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/ui/WorldText.h"
#include "game/core/GameUtil.h"

namespace zumbra::game {

CurrencyLabel::CurrencyLabel() {
    text.reserve(96);
}

WorldText* CurrencyLabel::Text() {
    // A failed lookup is remembered too, so the WorldText must be on the object before the first
    // SetText.
    if (!lookedUp_) {
        worldText_ = object().Get<WorldText>();
        lookedUp_ = true;
    }
    return worldText_;
}

void CurrencyLabel::Setup(float dY, float dS) {
    // Takes the object's present height and scale as the resting ones, so call it before
    // CustomUpdate has changed them.
    baseScale = scale = object().localScale.x;
    baseY = object().localPosition.y;
    deltaY = dY;
    deltaScale = dS;
    returnSpeed = baseScale * (MAX_SCALE - 1.0f) / RETURN_INTERVAL;
    lastCounter_ = lastScale_ = -1.0f;
}

void CurrencyLabel::SetText(std::string_view t, bool animate) {
    text.assign(t);
    if (WorldText* w = Text()) w->text.assign(t);
    if (animate) scale = std::min(scale + ADD_SCALE, baseScale * MAX_SCALE);
}

void CurrencyLabel::SetAmountText(std::string_view before, int amount, std::string_view after, bool animate) {
    char buf[160];
    const auto r = fmt::format_to_n(buf, sizeof buf, "{}{}{}", before, GameUtil::FormatNumber(amount), after);
    SetText(std::string_view(buf, std::min<std::size_t>(r.size, sizeof buf)), animate);
}

void CurrencyLabel::Show(bool show) {
    shown = show;
    object().SetActive(show);
}

void CurrencyLabel::CustomUpdate(bool moveUp) {
    const float dt = Time::deltaTime();
    posCounter = std::clamp(posCounter + (moveUp ? 3.0f : -3.0f) * dt, 0.0f, 1.0f);
    // Eases out: posCounter 0.5 already gives a = 0.75.
    const float a = 1.0f - (posCounter - 1.0f) * (posCounter - 1.0f);
    if (posCounter != lastCounter_) {
        object().localPosition = {0.0f, baseY + a * deltaY, 0.0f};
        lastCounter_ = posCounter;
    }
    scale = std::max(scale - returnSpeed * dt, baseScale);
    // At a = 0 the label has half of scale × deltaScale, at a = 1 all of it.
    const float s = (a + 1.0f) * scale * 0.5f * deltaScale;
    if (s != lastScale_) {
        object().localScale = glm::vec3(s);
        lastScale_ = s;
    }
}

}  // namespace zumbra::game
