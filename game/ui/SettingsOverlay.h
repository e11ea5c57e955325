#pragma once
#include "game/ui/UIPopup.h"

namespace zumbra::game {

// The settings popup: sound and haptics switches kept in "Sound" and "Haptics", and the privacy
// policy and terms of service links of the privacy popup's configuration. Switch images and
// buttons default to the children named "HapticsOn", "HapticsOff", "SoundOn", "SoundOff" and the
// Buttons "SoundButton", "HapticsButton", "PrivacyButton", "TermsButton", "CloseButton".
class SettingsOverlay : public UIPopup {
public:
    Ref<SceneObject> hapticsOn, hapticsOff, soundOn, soundOff;

    void OnCreate() override;
    void Show() override;
    void OnSoundClick();
    void OnHapticsClick();
    void PrivacyPolicyClick();
    void TermsOfServiceClick();
    const char* className() const override { return "SettingsOverlay"; }

private:
    void ShowSwitches();
    bool bound_ = false;
};

}  // namespace zumbra::game
