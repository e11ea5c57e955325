/*
 * Keeps the reward given to Show and runs it when the services report a watched video.
 */
#include "game/ui/RVPopup.h"

#include "game/core/GameContext.h"
#include "game/core/GameServices.h"
#include "game/ui/UIManager.h"

namespace zumbra::game {

void RVPopup::Show(std::function<void()> onVideoWatched) {
    onVideoWatched_ = std::move(onVideoWatched);
    UIPopup::Show();  // not the panels' Show(), which calls this one
}

void RVPopup::OnClick() {
    // One request at a time: further taps are ignored until the video reports back.
    if (pending_) return;
    // The popup may be destroyed while the video runs, so the callback holds a Ref and checks it.
    Ref<RVPopup> self(this);
    pending_ = true;
    const bool started = GameContext::Get().services().ShowRewardedVideo(adVariant, [self](bool watched) {
        RVPopup* p = self.get();
        if (!p) return;
        p->pending_ = false;
        if (watched && p->onVideoWatched_) p->onVideoWatched_();
    });
    if (started) return;
    pending_ = false;
    if (UIManager* ui = UIManager::instance) ui->ShowNoVideo();
}

}  // namespace zumbra::game
