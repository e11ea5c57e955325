#pragma once
#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace zumbra {
class Button;
class RectFrame;
class Text;
}  // namespace zumbra

namespace zumbra::game {

enum class RVSmallPopupType { Lock = 0, Cage1 = 1, Cage2 = 2 };

// The small offer near a video-locked bridge or a cage: a video button with a caption per type.
// A tap runs the reward it was last given (which asks for the video). It pops in and out.
class RVSmallPopup : public Behaviour {
public:
    Ref<RectFrame> frame;
    Ref<Button> button;
    Ref<Text> caption;
    float counter = 0.0f;  // 0 hidden … 1 shown
    bool shown = false;

    static const char* Caption(RVSmallPopupType type);
    // Called every frame by what offers the video; a popup already showing or hiding continues.
    void SetVisibility(RVSmallPopupType type, bool show, std::function<void()> onVideoWatched);
    void OnCreate() override;
    void LateFrameUpdate() override;

private:
    std::function<void()> reward_;
    bool subscribed_ = false;
};

}  // namespace zumbra::game
