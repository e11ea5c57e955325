#pragma once
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace zumbra {
class RectFrame;
class Text;
}  // namespace zumbra

namespace zumbra::game {

// A hint the world shows while its object is active (a locked island the bee cannot pay, a
// key-locked edge, a padlock without its key, the exit): a panel of rich text with an icon low on
// the screen, on a canvas of its own above the heads-up display. It pops in when shown.
// Authored in templates (content/templates); the world's objects point at its object.
class HintPanel : public Behaviour {
public:
    std::string text;
    std::string icon;  // a sprite of the UI atlas ("lock", "honey", "coin", "diamond"); empty = none
    float counter = 0.0f;

    void OnCreate() override;
    void OnEnable() override;
    void LateFrameUpdate() override;
    Text* label() const { return label_.get(); }

private:
    void EnsureBuilt();
    Ref<RectFrame> panel_;
    Ref<Text> label_;
};

}  // namespace zumbra::game
