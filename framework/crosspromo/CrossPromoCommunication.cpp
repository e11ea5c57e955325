/*
 * Turns messages from the native web view into calls on the ad controllers. Banner and
 * interstitial messages arrive by method name at a receiver on a named scene object, which logs
 * them and forwards the ad identifier to the controller it points to. Rewarded events take another
 * path, through a listener object into a static entry of the rewarded controller. EnsureReceiver
 * must have run in the current engine before a named object exists to receive anything, and
 * RemoveReceiver takes that object away again.
 */
#include "framework/crosspromo/CrossPromoCommunication.h"

#include <fmt/core.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "framework/core/Log.h"
#include "framework/crosspromo/BannerController.h"
#include "framework/crosspromo/InterstitialController.h"
#include "framework/crosspromo/RewardedController.h"

namespace vornix {

namespace {

// Folds ASCII letters only and ignores the locale: 'T' (84) becomes 84 - 65 + 97 = 116, which is
// 't'.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Equal lengths are required first, which also keeps b[i] in range in the loop.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

}  // namespace

bool ParseEventBool(std::string_view text) {
    return EqualsNoCase(text, "true");
}

void BannerCommunication::OnNativeMessage(std::string_view method, std::string_view argument) {
    const std::string id(argument);
    // The receiver holds its controller weakly and so does not keep it alive. A message that comes
    // after the controller has gone is still logged, then dropped.
    auto c = controller.lock();
    auto log = [&](const char* format) { Log::InfoFormat(format, id); };
    if (method == "OnBannerShown") {
        log("[CP] Managed - OnBannerShown `{0}`");
        if (c) c->OnAdExecuted(id, true);
    } else if (method == "OnBannerFailedToShow") {
        log("[CP] Managed - OnBannerFailedToShow `{0}`");
        // Success and failure share one controller entry; the flag tells them apart.
        if (c) c->OnAdExecuted(id, false);
    } else if (method == "OnBannerClicked") {
        log("[CP] Managed - OnBannerClicked `{0}`");
        if (c) c->OnAdClicked(id);
    } else if (method == "OnBannerOverriden") {
        log("[CP] Managed - OnBannerOverriden `{0}`");
        if (c) c->OnAdOverriden(id);
    } else if (method == "OnBannerUnloaded") {
        log("[CP] Managed - OnBannerUnloaded `{0}`");
        if (c) c->OnBannerUnloaded(id);
    } else {
        Log::WarningFormat("[CP] Unknown banner message {0}", method);
    }
}

void InterstitialCommunication::OnNativeMessage(std::string_view method, std::string_view argument) {
    const std::string id(argument);
    auto c = controller.lock();
    auto log = [&](const char* format) { Log::InfoFormat(format, id); };
    if (method == "OnAdShown") {
        log("[CP] Managed - OnAdShown `{0}`");
        if (c) c->OnAdExecuted(id, true);
    } else if (method == "OnAdFailedToShow") {
        log("[CP] Managed - OnAdFailedToShow `{0}`");
        if (c) c->OnAdExecuted(id, false);
    } else if (method == "OnAdClicked") {
        log("[CP] Managed - OnAdClicked `{0}`");
        if (c) c->OnAdClicked(id);
    } else if (method == "OnAdHidden") {
        log("[CP] Managed - OnAdHidden `{0}`");
        if (c) c->OnAdHidden(id);
    } else {
        Log::WarningFormat("[CP] Unknown interstitial message {0}", method);
    }
}

void RewardedAndroidListner::Call(std::string_view method, const std::vector<std::string>& arguments) {
    // The count check guards the three indexed reads below. A known method with the wrong number
    // of arguments gets the same warning as an unknown one.
    if (method != "OnAdEventReceived" || arguments.size() != 3) {
        Log::WarningFormat("[CP] Unknown rewarded listener call {0}", method);
        return;
    }
    fmt::print("ENTER callback OnAndroidAdEventReceived: {} {} {}\n", arguments[0], arguments[1],
               arguments[2]);
    RewardedController::HandleAdEvent(arguments[0], arguments[1], arguments[2]);
}

template <class Receiver>
Receiver* EnsureReceiver() {
    zumbra::Engine* engine = zumbra::Engine::Current();
    if (!engine) return nullptr;
    const std::string name(Receiver::kObjectName);
    zumbra::SceneObject* object = engine->FindObject(name);
    // Looking up by name first makes repeated calls share one object.
    if (!object) object = engine->persistentScene().CreateObject(name);
    // An existing behaviour is returned as it is, with whatever controller it already points to.
    if (auto* existing = object->Get<Receiver>()) return existing;
    return object->AddBehaviour<Receiver>();
}

// The template body is visible only in this source file, so each receiver type used elsewhere
// needs an instantiation here or it will not link.
template BannerCommunication* EnsureReceiver<BannerCommunication>();
template InterstitialCommunication* EnsureReceiver<InterstitialCommunication>();

void RemoveReceiver(std::string_view objectName) {
    zumbra::Engine* engine = zumbra::Engine::Current();
    if (!engine) return;
    if (zumbra::SceneObject* object = engine->FindObject(objectName)) engine->Destroy(object);
}

}  // namespace vornix
