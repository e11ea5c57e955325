/*
 * Flips the stored sound and haptics flags, mirrors them on the switch images and opens the legal
 * links from the configuration. OnCreate finds the children and subscribes the buttons. Each
 * switch handler writes the new value first and then calls ShowSwitches, which reads it back, so
 * the images follow the store and hold no state of their own.
 */
#include "game/ui/SettingsOverlay.h"

#include <fmt/core.h>

#include "engine/core/SceneObject.h"
#include "engine/device/SystemBrowser.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"
#include "framework/core/Config.h"
#include "framework/core/Core.h"
#include "game/core/GameContext.h"
#include "game/core/StoredKeys.h"
#include "privacy/PrivacyPolicyView.h"
#include "privacy/PrivacyPolicyViewConfigNode.h"
#include "privacy/SystemLocaleProvider.h"

namespace zumbra::game {

namespace {
// Flips a stored flag and returns the new value. A key that was never stored reads as 1, so the
// first press stores 0; a stored value other than 1 counts as off and becomes 1.
int Toggle(std::string_view key) {
    auto& prefs = Prefs::Get();
    const int value = prefs.GetInt(key, 1) == 1 ? 0 : 1;
    prefs.SetInt(key, value);
    return value;
}

vornix::PrivacyPolicyView::Links Links() {
    auto node = vornix::Core::Config().GetDeserializedPropertyTree<vornix::PrivacyPolicyViewConfigNode>(
        vornix::PrivacyPolicyViewConfigNode::kKey);
    // With no configuration node the links stay at their defaults, and Open reports an empty
    // address instead of starting the browser.
    if (!node) return {};
    return vornix::PrivacyPolicyView::ChooseLinks(
        *node, vornix::SystemLocaleProvider::CultureInfo().TwoLetterISOLanguageName());
}

void Open(const std::string& url, const char* what) {
    // The opener refuses anything but a plain web address and logs why.
    if (url.empty()) {
        fmt::print(stderr, "settings: no {} address is configured\n", what);
        return;
    }
    SystemBrowser::OpenURL(url);
}
}  // namespace

void SettingsOverlay::OnCreate() {
    UIPopup::OnCreate();
    auto find = [this](Ref<SceneObject>& r, const char* name) {
        // A reference that is already set is kept; the lookup only fills empty ones.
        if (!r) r = Ref<SceneObject>(object().Find(name));
    };
    find(hapticsOn, "Panel/HapticsButton/On");
    find(hapticsOff, "Panel/HapticsButton/Off");
    find(soundOn, "Panel/SoundButton/On");
    find(soundOff, "Panel/SoundButton/Off");
    // A second run of OnCreate must not subscribe again, or one press would toggle a switch twice
    // and leave it unchanged.
    if (!bound_) {
        bound_ = true;
        Ref<SettingsOverlay> self(this);
        auto bind = [&](const char* name, void (SettingsOverlay::*fn)()) {
            SceneObject* o = object().Find(name);
            if (Button* b = o ? o->Get<Button>() : nullptr)
                b->onClick.Subscribe([self, fn] {
                    // The reference is tested at the press, because the button's subscription may
                    // outlast the overlay.
                    if (self) (self.get()->*fn)();
                });
        };
        bind("Panel/SoundButton", &SettingsOverlay::OnSoundClick);
        bind("Panel/HapticsButton", &SettingsOverlay::OnHapticsClick);
        bind("Panel/PrivacyButton", &SettingsOverlay::PrivacyPolicyClick);
        bind("Panel/TermsButton", &SettingsOverlay::TermsOfServiceClick);
        bind("Panel/CloseButton", &SettingsOverlay::Hide);
        bind("BlackOverlay", &SettingsOverlay::Hide);
    }
    ShowSwitches();
}

void SettingsOverlay::Show() {
    ShowSwitches();
    UIPopup::Show();
}

void SettingsOverlay::ShowSwitches() {
    const bool sound = Prefs::Get().GetInt(keys::kSound, 1) == 1;
    const bool haptics = Prefs::Get().GetInt(keys::kHaptics, 1) == 1;
    if (SceneObject* o = soundOn.get()) o->SetActive(sound);
    if (SceneObject* o = soundOff.get()) o->SetActive(!sound);
    if (SceneObject* o = hapticsOn.get()) o->SetActive(haptics);
    if (SceneObject* o = hapticsOff.get()) o->SetActive(!haptics);
}

void SettingsOverlay::OnSoundClick() {
    const int value = Toggle(keys::kSound);
    // The context holds its own copy of the sound flag, which the store does not update, so it is
    // set here.
    GameContext::Get().canPlaySounds = value == 1;
    ShowSwitches();
}

void SettingsOverlay::OnHapticsClick() {
    Toggle(keys::kHaptics);
    ShowSwitches();
}

void SettingsOverlay::PrivacyPolicyClick() { Open(Links().privacyPolicyUrl, "privacy policy"); }

void SettingsOverlay::TermsOfServiceClick() { Open(Links().termsOfServiceUrl, "terms of service"); }

}  // namespace zumbra::game
