#pragma once
#include <memory>

#include "engine/core/Ref.h"

namespace vornix {
class Banner;
}

namespace zumbra {
class Engine;
class Image;
class SceneObject;
class Text;
}  // namespace zumbra

namespace zumbra::app {

// What a player sees of the publisher server: a bar at the top of the screen while the
// cross-promotion's files download, and the promotional banner as soon as one is ready (the web
// view stand-in draws it and reports it shown once a frame with it was drawn). One per session,
// made after the core started; it asks the core's cross-promotion service every frame.
class CrossPromoPresence {
public:
    explicit CrossPromoPresence(Engine& engine);
    ~CrossPromoPresence();
    CrossPromoPresence(const CrossPromoPresence&) = delete;
    CrossPromoPresence& operator=(const CrossPromoPresence&) = delete;

    // The bar's fill (0..1) while it shows; negative while nothing downloads.
    float shownProgress() const { return shownProgress_; }
    bool bannerShown() const { return banner_ != nullptr; }

private:
    void Frame();
    void ShowProgress(int done, int total);

    Engine& engine_;
    int hook_ = 0;
    Ref<SceneObject> bar_;
    Ref<Image> fill_;
    Ref<Text> label_;
    float shownProgress_ = -1.0f;
    std::shared_ptr<vornix::Banner> banner_;
};

}  // namespace zumbra::app
