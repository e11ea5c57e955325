#pragma once
// Stand-in of the publisher's native web views for promotional banners, interstitials and rewarded
// ads ("com.tarnwick.crosspromotion.WebViewBanner", "...WebViewInterstitial", "...WebViewRewarded").
// On the phone they render an HTML page that shows the downloaded creative. The desktop shows what
// it honestly can: the creative decoded as an image (PNG, JPEG) — a banner in a 320 × 50 slot
// marked "Ad", an interstitial or rewarded ad as a full-screen overlay with a close button. The
// HTML page itself is not rendered (logged as skipped), and a creative that is not an image (a
// video: there is no decoder here) fails to show instead of pretending.
//
// Answers never come inside a call: the banner and interstitial messages go to the scene objects
// "core_CrossPromo_banners" and "core_CrossPromo_Interstitials" through NativeBridge, the rewarded
// listener is called on the main thread with a later delivery. "Shown" is sent only after a frame
// that contained the ad was drawn.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/native/NativePlugins.h"

namespace zumbra {

class SceneObject;

class WebViewPlugin {
public:
    static constexpr std::string_view kBannerClass = "com.tarnwick.crosspromotion.WebViewBanner";
    static constexpr std::string_view kInterstitialClass = "com.tarnwick.crosspromotion.WebViewInterstitial";
    static constexpr std::string_view kRewardedClass = "com.tarnwick.crosspromotion.WebViewRewarded";
    static constexpr std::string_view kListenerInterface =
        "com.tarnwick.crosspromotion.WebViewAdEventListner";
    static constexpr std::string_view kBannerReceiver = "core_CrossPromo_banners";
    static constexpr std::string_view kInterstitialReceiver = "core_CrossPromo_Interstitials";
    // The key of the contents document that names the creative's local path.
    static constexpr std::string_view kAssetPathKey = "$asset_path_0$";
    static constexpr int kBannerWidth = 320, kBannerHeight = 50;
    // A still creative earns the reward after this many real seconds on screen.
    static constexpr float kRewardSeconds = 5.0f;

    struct Call {
        std::string className, method;
        NativePlugins::StaticMethod call;
    };
    // Every static call of the three classes (NativePlugins routes them here).
    static std::vector<Call> StaticCalls();

    static void ShowBanner(const std::string& adId, const std::string& hostPath, const std::string& contents);
    static void HideBanner();
    static void UnloadBanner();
    static void ShowInterstitial(const std::string& adId, const std::string& hostPath,
                                 const std::string& contents);
    static void ShowRewarded(const std::string& adId, const std::string& hostPath,
                             const std::string& contents, std::shared_ptr<NativeObject> listener);

    enum class Overlay { None, Interstitial, Rewarded };
    // The banner loaded now (shown or hidden), empty when none.
    static std::string bannerId();
    static bool bannerVisible();
    static Overlay overlay();
    static std::string overlayId();
    static bool rewardEarned();
    // Host pages that were not rendered, oldest first.
    static std::vector<std::string> skippedPages();
    static SceneObject* bannerWindow();
    static SceneObject* overlayWindow();

    // What the player does (the window's buttons call these; headless runs call them directly).
    static bool ClickBanner();
    static bool ClickOverlay();
    static bool CloseOverlay();
};

}  // namespace zumbra
