#pragma once
// The native web view's way back into the program: the named receivers of its messages and the
// listener object of the rewarded web view.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/native/NativePlugins.h"

namespace vornix {

class BannerController;
class InterstitialController;

// "core_CrossPromo_banners": OnBannerShown, OnBannerFailedToShow, OnBannerClicked, OnBannerOverriden,
// OnBannerUnloaded, each with the ad identifier.
class BannerCommunication : public zumbra::Behaviour {
public:
    static constexpr std::string_view kObjectName = "core_CrossPromo_banners";
    std::weak_ptr<BannerController> controller;
    void OnNativeMessage(std::string_view method, std::string_view argument) override;
};

// "core_CrossPromo_Interstitials": OnAdShown, OnAdFailedToShow, OnAdClicked, OnAdHidden.
class InterstitialCommunication : public zumbra::Behaviour {
public:
    static constexpr std::string_view kObjectName = "core_CrossPromo_Interstitials";
    std::weak_ptr<InterstitialController> controller;
    void OnNativeMessage(std::string_view method, std::string_view argument) override;
};

// The rewarded web view's listener ("com.tarnwick.crosspromotion.WebViewAdEventListner"):
// OnAdEventReceived(adId, eventId, data) goes to the rewarded controller's event entry.
class RewardedAndroidListner : public zumbra::NativeObject {
public:
    static constexpr std::string_view kInterfaceName = "com.tarnwick.crosspromotion.WebViewAdEventListner";
    std::string_view InterfaceName() const override { return kInterfaceName; }
    void Call(std::string_view method, const std::vector<std::string>& arguments) override;
};

// Creates (or finds) the receiver object in the running engine's persistent scene; null without an engine.
template <class Receiver>
Receiver* EnsureReceiver();
void RemoveReceiver(std::string_view objectName);

// "true" / "false" in any case; anything else is false.
bool ParseEventBool(std::string_view text);

}  // namespace vornix
