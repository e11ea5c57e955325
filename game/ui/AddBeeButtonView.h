#pragma once
#include "engine/core/Behaviour.h"

namespace zumbra {
class Button;
class Image;
class Text;
}  // namespace zumbra

namespace zumbra::game {

// The add-bee button on screen (template AddBeeButton): shows what the helper bees' rules say (the
// count or WATCH AD, the plus or the video mark, the plus's pulse and grey, the icon's wobble) and
// hands its taps to them.
class AddBeeButtonView : public Behaviour {
public:
    // The button's own object (hidden and shown from here, so this sits beside it).
    void Bind(SceneObject* buttonRoot);
    void OnCreate() override {}
    void OnDestroy() override;
    void FrameUpdate() override;

private:
    SceneObject* root_ = nullptr;
    Button* button_ = nullptr;
    Text* label_ = nullptr;
    Image* plus_ = nullptr;
    SceneObject* plusObject_ = nullptr;
    SceneObject* video_ = nullptr;
    SceneObject* icon_ = nullptr;
    std::uint64_t token_ = 0;
};

}  // namespace zumbra::game
