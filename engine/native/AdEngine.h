#pragma once
// The simulated ad network behind the desktop's stand-ins of the mediation SDKs and the store's ads
// plug-in (AdSdks.h). It keeps one ad per format and SDK, fills loads by chance after a latency,
// lets ads expire, plays full-screen ads in an overlay that blocks input (a card with "Ad", the
// format, a countdown, a close button; the card is clickable) and reports what happened through
// callbacks — never inside the call that caused them: each waits its real-time delay, then comes
// with the next delivery of the main-thread queue (NativeBridge). Real time, so an ad that sets the
// game's time scale to 0 still ends. Headless runs get the same overlay (not drawn); it closes by
// the settings. Kept by the current engine context. Main thread.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zumbra {

class SceneObject;

enum class AdFormat { Interstitial = 0, Rewarded = 1, Banner = 2 };
const char* AdFormatName(AdFormat format);  // "interstitial", "rewarded", "banner"

enum class RewardTiming {
    BeforeClose,  // when the video has played to its end, before the close
    AfterClose,   // rewardDelaySeconds after the close (an ad played to its end)
    Never,
};

struct AdEngineSettings {
    double initSeconds = 0.5;     // from an SDK's initialise to its "initialized"
    double latencySeconds = 1.0;  // from a load to "loaded" or "loadFailed"
    double fill[3] = {1.0, 1.0, 1.0};  // chance a load fills, per AdFormat
    double expirySeconds = 0;     // a loaded ad expires after this long; 0: never
    double failRate = 0;          // chance a show fails to play
    RewardTiming reward = RewardTiming::BeforeClose;
    double rewardDelaySeconds = 0.5;
    double durationSeconds = 5;   // how long a full-screen ad plays (the countdown)
    bool autoClose = true;        // closes itself when played; otherwise a person or test closes it
    bool autoClick = false;       // clicks every full-screen ad once, halfway through
    double revenue = 0.002;       // per impression, in USD
    std::uint32_t seed = 1;
    // Faults on request, by callback name ("loaded", "closed", "rewarded", ... or "*" for all):
    std::vector<std::string> duplicate;  // delivered twice
    std::vector<std::string> drop;       // never delivered (the network's state still changes)
    std::vector<std::string> late;       // delivered lateSeconds later than due
    double lateSeconds = 2.0;

    // KEY=VALUE,... over the defaults: init, latency, fill (every format), fillInterstitial,
    // fillRewarded, fillBanner, expiry, fail, reward (before | never | SECONDS after the close),
    // duration, close (auto | test), click (auto | test), revenue, seed, duplicate, drop, late
    // (callback names joined by '+'), lateBy. False with *error on an unknown key or a bad value
    // (then *this is left as it was).
    bool Parse(std::string_view text, std::string* error = nullptr);
};

// One callback of the network to an SDK. Names: "initialized", "loaded", "loadFailed", "expired",
// "shown", "showFailed", "clicked", "rewarded", "closed", "impression".
struct AdCallback {
    std::string name;
    AdFormat format = AdFormat::Interstitial;
    std::string adUnit;
    std::string placement;
    std::string network;  // the ad source that filled it
    double revenue = 0;   // "impression" only
    std::string error;    // "loadFailed", "showFailed"
    bool played = false;  // "closed": the ad had played to its end
};

class AdEngine {
public:
    using Listener = std::function<void(const AdCallback&)>;

    static void Configure(const AdEngineSettings& settings);  // reseeds the chance
    static const AdEngineSettings& settings();

    // An SDK (by name) talks to the network; its listener replaces an earlier one.
    static void Connect(const std::string& sdk, Listener listener);
    static void Disconnect(const std::string& sdk);

    static void Initialize(const std::string& sdk);
    static bool IsInitialized(const std::string& sdk);
    // Nothing while that SDK's ad of the format loads; "loaded" again when one is loaded.
    static void Load(const std::string& sdk, AdFormat format, const std::string& adUnit);
    static bool IsLoaded(const std::string& sdk, AdFormat format);
    static bool IsLoading(const std::string& sdk, AdFormat format);
    // Ads of the format loaded now, over every SDK (snapshots, the debug overlay).
    static int LoadedCount(AdFormat format);
    // Plays the loaded full-screen ad; false (and "showFailed" later) when none is loaded or
    // another one is on screen.
    static bool Show(const std::string& sdk, AdFormat format, const std::string& placement);
    // Banners are only visible or not (the desktop draws no mediated banner).
    static void SetBannerVisible(const std::string& sdk, bool visible);
    static bool bannerVisible(const std::string& sdk);
    static void DestroyBanner(const std::string& sdk);

    // The full-screen ad on screen.
    struct Showing {
        bool active = false;
        std::string sdk, placement, adUnit;
        AdFormat format = AdFormat::Interstitial;
        double shownAt = 0;
        bool played = false;   // played to its end
        bool clicked = false;
        double remaining = 0;  // seconds of the countdown
    };
    static const Showing& showing();
    // What a person (or a test) does: click the card, close with the button. False when nothing shows.
    static bool Click();
    static bool Close();
    static SceneObject* overlayWindow();

    // Advances the network to real time `now` (the engine calls this every frame once anything
    // used the network; tests without an engine may call it).
    static void Tick(double now);
    // Callbacks waiting for their time.
    static std::size_t pendingCallbacks();
};

}  // namespace zumbra
