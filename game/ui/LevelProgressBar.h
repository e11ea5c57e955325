#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace zumbra {
class Text;
class RectFrame;
}  // namespace zumbra

namespace zumbra::game {

// The level bar of the heads-up display: experience text, level badge and a bar whose width
// follows the experience towards the next level.
class LevelProgressBar : public Behaviour {
public:
    Ref<RectFrame> progressBar;
    Ref<RectFrame> rightCircle;
    Ref<SceneObject> hintPanel;
    Ref<Text> levelLabel;
    Ref<Text> expLabel;
    float minimumBarWidth = 8.0f;

    void OnCreate() override;
    void SetProgressAndLevel(int currentExp, int targetExp, int targetLevel);
    float maxBarWidth() const { return maxBarWidth_; }
    // How full the bar shows, 0 to 1.
    float ratio() const { return ratio_; }

private:
    void Init();
    bool initialized_ = false;
    float maxBarWidth_ = 0.0f;
    float ratio_ = 0.0f;
};

}  // namespace zumbra::game
