#pragma once
#include <functional>
#include <string>

#include "game/ui/UIPopup.h"

namespace zumbra::game {

// A popup that can give its reward for a watched video: its video button asks the game's services
// for the popup's placement (`adVariant`); a watched video runs the reward given to Show. When no
// video can be shown the game's "no video" popup says so.
class RVPopup : public UIPopup {
public:
    std::string adVariant;  // the rewarded placement, authored on the popup

    using UIPopup::Show;
    void Show(std::function<void()> onVideoWatched);
    // The video button: asks for the video.
    void OnClick();
    bool videoPending() const { return pending_; }
    const char* className() const override { return "RVPopup"; }

private:
    std::function<void()> onVideoWatched_;
    bool pending_ = false;
};

}  // namespace zumbra::game
