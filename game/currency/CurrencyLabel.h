#pragma once
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"

namespace zumbra {
class WorldText;
}

namespace zumbra::game {

// The floating amount text over a vault. It rises and grows while the bee is in range and pulses
// on every new text. `text` is the rich text to show (drawn by a WorldText on the same object when
// there is one); its buffer is reused so per-tick updates do not allocate.
class CurrencyLabel : public Behaviour {
public:
    static constexpr float ADD_SCALE = 0.3f;
    static constexpr float MAX_SCALE = 1.3f;
    static constexpr float RETURN_INTERVAL = 0.3f;

    CurrencyLabel();

    std::string text;
    float fontSize = 36.0f;  // the sign's font size (set by its owner)
    float baseScale = 1.0f;
    float scale = 1.0f;
    float returnSpeed = 0.0f;
    float posCounter = 0.0f;
    float baseY = 0.0f;
    float deltaY = 0.0f;
    float deltaScale = 1.0f;
    bool shown = true;

    void Setup(float dY, float dS);
    void SetText(std::string_view t, bool animate);
    // `before`, the amount as the game writes numbers, `after` ("+12<sprite index=2>"); a text of
    // more than 160 bytes is cut.
    void SetAmountText(std::string_view before, int amount, std::string_view after, bool animate);
    // Called every frame by the label's owner; moveUp = the bee is in range.
    void CustomUpdate(bool moveUp);
    void Show(bool show);

private:
    WorldText* worldText_ = nullptr;
    bool lookedUp_ = false;
    float lastCounter_ = -1.0f, lastScale_ = -1.0f;
    WorldText* Text();
};

}  // namespace zumbra::game
