/*
 * Runs from one frame hook that reads the cross-promotion service and turns its state into a
 * progress bar and a banner. The download counts go to the bar code, which builds its objects in
 * the persistent scene when first needed and then updates or hides them. A banner is held until it
 * reports itself destroyed, after which the next available one is requested and shown.
 */
#include "apps/zumbra/CrossPromoPresence.h"

#include <fmt/core.h>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectFrame.h"
#include "framework/core/Core.h"
#include "framework/crosspromo/AssetsDownloadManager.h"
#include "framework/crosspromo/Banner.h"
#include "framework/crosspromo/CrossPromoService.h"

namespace zumbra::app {

CrossPromoPresence::CrossPromoPresence(Engine& engine) : engine_(engine) {
    hook_ = engine_.AddFrameHook([this] { Frame(); });
}

CrossPromoPresence::~CrossPromoPresence() {
    // The hook captures this object, so it goes first; the bar and the banner are taken down after
    // no frame can call in.
    engine_.RemoveFrameHook(hook_);
    if (SceneObject* bar = bar_.get()) engine_.Destroy(bar);
    if (banner_ && !banner_->isDestroyed()) banner_->Destroy();
}

void CrossPromoPresence::Frame() {
    auto service = vornix::Core::GetService<vornix::CrossPromoService>();
    // Without a running service the bar is hidden, and a banner already held is left as it is.
    if (!service || !service->IsInitialized()) {
        ShowProgress(0, 0);
        return;
    }
    // Progress of what was asked since the service started: the bar fills as files land.
    if (const auto& downloads = service->GetAssetsDownloadManager()) {
        const auto counts = downloads->counts();
        // Failed files count as ended, so a failure cannot hold the bar back. With 3 succeeded, 1
        // failed, 2 active and 4 waiting, 4 of 10 are done and the fill is 0.4. Once nothing is
        // pending the total passed is 0, which hides the bar.
        const int ended = counts.succeeded + counts.failed;
        const int pending = counts.active + counts.waiting;
        ShowProgress(ended, pending > 0 ? ended + pending : 0);
    }
    if (banner_ && banner_->isDestroyed()) banner_.reset();
    if (!banner_ && service->IsAdAvailable<vornix::Banner>()) {
        banner_ = service->GetAd<vornix::Banner>();
        // The banner may still come back null; the next frame then asks again.
        if (banner_) banner_->Show();
    }
}

void CrossPromoPresence::ShowProgress(int done, int total) {
    // Also keeps the division below away from a zero total.
    if (total <= 0) {
        shownProgress_ = -1.0f;
        if (SceneObject* bar = bar_.get()) bar->SetActive(false);
        return;
    }
    if (!bar_) {
        SceneObject* bar = engine_.persistentScene().CreateObject("DownloadProgress");
        bar->AddBehaviour<Canvas>()->sortOrder = 890;
        SceneObject* back = engine_.persistentScene().CreateObject("Back", bar);
        // Just above the banner's slot (150 units high at the bottom), clear of the heads-up display.
        back->AddBehaviour<RectFrame>()->SetAnchored({0.5f, 0.0f}, {720, 40}, {0, 190}, {0.5f, 0.0f});
        auto* backImage = back->AddBehaviour<Image>();
        backImage->sprite = "rounded";
        backImage->color = {0.08f, 0.08f, 0.1f, 0.8f};
        backImage->raycastTarget = false;
        SceneObject* fill = engine_.persistentScene().CreateObject("Fill", back);
        fill->AddBehaviour<RectFrame>()->SetStretch(8, 8, 8, 8);
        auto* fillImage = fill->AddBehaviour<Image>();
        fillImage->fill = Image::Fill::Horizontal;
        fillImage->color = {0.98f, 0.8f, 0.2f, 1.0f};
        fillImage->raycastTarget = false;
        SceneObject* label = engine_.persistentScene().CreateObject("Label", back);
        label->AddBehaviour<RectFrame>()->SetAnchored({0.5f, 1.0f}, {720, 48}, {0, 4}, {0.5f, 0.0f});
        auto* text = label->AddBehaviour<Text>();
        text->fontSize = 32.0f;
        text->color = glm::vec4(1.0f);
        text->shadowColor = {0, 0, 0, 0.8f};
        bar_ = Ref<SceneObject>(bar);
        fill_ = Ref<Image>(fillImage);
        label_ = Ref<Text>(text);
    }
    shownProgress_ = float(done) / float(total);
    if (Image* fill = fill_.get()) fill->fillAmount = shownProgress_;
    if (Text* label = label_.get()) label->SetText(fmt::format("Downloading ads {}/{}", done, total));
    bar_->SetActive(true);
}

}  // namespace zumbra::app
