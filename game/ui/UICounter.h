#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace zumbra {
class Text;
class RectFrame;
}  // namespace zumbra

namespace zumbra::game {

// A heads-up currency counter: the amount in the short number format, with a bump of the label
// (and twice as much of the icon) each time it rises, decaying back to 1.
class UICounter : public Behaviour {
public:
    static constexpr float MAX_SCALE = 1.3f;
    Ref<Text> label;
    Ref<RectFrame> icon;
    int currentCount = 0;
    float addScale = 0.16f;
    float addInterval = 0.2f;
    float returnInterval = 1.0f;
    float scale = 1.0f;
    float scaleDelay = 0.0f;
    float returnSpeed = 0.3f;

    void OnCreate() override;
    void FrameUpdate() override;
    void SetInitialValue(int count);
    void SetCount(int count);

private:
    void Show(int count);
};

}  // namespace zumbra::game
