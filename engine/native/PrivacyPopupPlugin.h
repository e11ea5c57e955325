#pragma once
// Stand-in of the publisher's native privacy popup ("com.tarnwick.privacy.PrivacyPopup"): a modal
// popup with a title, a text, links to the terms of service and the privacy policy, and one accept
// button. Any other way of closing it only shows the cancel message. When the player accepts, the
// plug-in calls NativePopupClosed on the scene object "core_default_pp_tos_view".
//
// In the window the popup is drawn on a UI canvas and the player answers with the pointer (Escape is
// an attempt to close it). Headless runs script the player instead.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/native/NativePlugins.h"

namespace zumbra {

class SceneObject;

// What the (simulated) player does when the popup appears.
struct PopupPlayer {
    enum class Kind { Interactive, Accept, Never, AcceptAfter };
    Kind kind = Kind::Interactive;
    float seconds = 0.0f;  // AcceptAfter: real seconds after the popup appeared

    static PopupPlayer Interactive() { return {}; }
    static PopupPlayer AcceptAtOnce() { return {Kind::Accept, 0.0f}; }
    static PopupPlayer Never() { return {Kind::Never, 0.0f}; }
    static PopupPlayer AcceptAfter(float seconds) { return {Kind::AcceptAfter, seconds}; }
    // "accept" | "never" | "accept-after=SECONDS" (0 to 86400); none otherwise.
    static std::optional<PopupPlayer> Parse(std::string_view text);
};

class PrivacyPopupPlugin {
public:
    static constexpr std::string_view kClassName = "com.tarnwick.privacy.PrivacyPopup";
    static constexpr std::string_view kReceiverObjectName = "core_default_pp_tos_view";
    static constexpr std::string_view kClosedMethod = "NativePopupClosed";
    static constexpr std::string_view kWindowObjectName = "PrivacyPopup";
    static constexpr float kCancelMessageSeconds = 3.0f;

    // The arguments of ShowTosAndPrivacyPolicyPopup, in their order.
    struct Texts {
        std::string title, content, termsButtonLabel, privacyButtonLabel, acceptButtonLabel, termsUrl,
            privacyUrl, cancelMessage;
        bool operator==(const Texts&) const = default;
    };

    // The native calls (NativePlugins routes "ConfigureTosAndPrivacyPolicyPopup" and
    // "ShowTosAndPrivacyPolicyPopup" here).
    static void ConfigureTosAndPrivacyPolicyPopup(bool pauseAppWhenDisplayingPopup);
    static void ShowTosAndPrivacyPolicyPopup(const Texts& texts);
    static std::vector<std::pair<std::string, NativePlugins::StaticMethod>> StaticCalls();

    static void SetPlayer(PopupPlayer player);
    static PopupPlayer player();

    static bool IsShowing();
    static bool pausesApp();      // as last configured
    static const Texts& texts();  // of the last showing
    static int timesShown();
    static int cancelMessagesShown();
    static bool cancelMessageVisible();
    // The popup's objects while an engine runs (null before the first showing).
    static SceneObject* window();

    // What the player can do while the popup is shown; the window's buttons and keys call these.
    static void Accept();
    static void TryDismiss();
    static bool OpenTermsOfService();
    static bool OpenPrivacyPolicy();
};

}  // namespace zumbra
