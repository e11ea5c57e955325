#pragma once
#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace zumbra {
class Image;
class RectFrame;
}  // namespace zumbra

namespace zumbra::game {

enum class UIPopupState { Idle = 0, Show = 1, Hide = 2 };

// Base of every popup: its panel grows in from 0.1 (1/3 s) and shrinks away (1/5 s, then the
// popup's object is switched off) while an optional dimming image fades to 60 % black and back.
// Authored in a template; `panel` and `blackOverlay` default to the children "Panel" and
// "BlackOverlay".
//
// A popup several things can open (two upgrade buildings side by side) remembers who opened it
// last: HideFor(owner) hides it only for that owner, so leaving one building does not close the
// screen the other just opened.
class UIPopup : public Behaviour {
public:
    static constexpr float MIN_SCALE = 0.1f;
    static constexpr float DELTA_SCALE = 0.9f;

    Ref<RectFrame> panel;
    Ref<Image> blackOverlay;
    float panelScale = 1.0f;

    void OnCreate() override;
    virtual void Show();
    virtual void Hide();
    void SetVisibility(bool show);
    void FrameUpdate() override;
    virtual void SetAnimation();

    void ShowFor(const void* owner);
    void HideFor(const void* owner);  // only when `owner` opened it last (or nobody did)
    const void* owner() const { return owner_; }

    UIPopupState state() const { return state_; }
    float counter() const { return counter_; }
    // On screen: showing, shown, or still shrinking away.
    bool visible() const;
    // The class name the snapshot lists ("SettingsOverlay").
    virtual const char* className() const { return "UIPopup"; }
    // What reports call it: `shownAs` when authored (a plain popup's own name), else the class name.
    std::string shownAs;
    const char* shownName() const { return shownAs.empty() ? className() : shownAs.c_str(); }
    static const char* StateName(UIPopupState s);

protected:
    void FindParts();
    UIPopupState state_ = UIPopupState::Idle;
    float counter_ = 0.0f;
    float timeScaleShow_ = 3.0f;
    float timeScaleHide_ = -5.0f;
    const void* owner_ = nullptr;
};

}  // namespace zumbra::game
