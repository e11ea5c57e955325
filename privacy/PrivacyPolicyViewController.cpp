/*
 * Turns a message from the native side, picked by method name, into the PopupClosed event; any
 * other name only logs a warning.
 */
#include "privacy/PrivacyPolicyViewController.h"

#include "framework/core/Log.h"

namespace vornix {

void PrivacyPolicyViewController::OnNativeMessage(std::string_view method, std::string_view argument) {
    if (method == "NativePopupClosed") {
        NativePopupClosed(std::string(argument));
    } else {
        Log::WarningFormat("[Consent] {0} has no native method '{1}'.", "PrivacyPolicyViewController",
                           method);
    }
}

}  // namespace vornix
