#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Event.h"

namespace zumbra::sdk {

enum class VideoResult { Finished = 0, Failed = 1, Canceled = 2 };

// The game's one door to the services SDK. Until the SDK starts, the recent events are kept in order
// here (and printed when verbose) so runs and tests can see what the game reported. The events belong
// to the current engine context.
class AppService {
public:
    struct AnalyticsEvent {
        std::string name;
        std::vector<std::pair<std::string, std::string>> parameters;
    };
    // A long run reports events for ever; only this many of the newest are kept.
    static constexpr std::size_t kKeptEvents = 256;

    static void SendEvent(const std::string& name, std::vector<std::pair<std::string, std::string>> parameters = {});
    // A new player level reached in a world: "exp_level" with "world_id" and "level_id".
    static void SendLevelUp(int level, int worldId);

    // Interstitials. Once the SDK has handed its ads provider to the mechanisms, a request goes to
    // the interstitial mechanism, and a closed interstitial resets the pacing counters
    // (ResetIntIntervals). Before that none can show: a request is answered as an interstitial
    // shown and closed at once. True when an interstitial was requested.
    static bool ShowInterstitial(std::string_view placement);
    // Interstitial requests answered in this context.
    static std::size_t interstitialRequests();
    // What a closed interstitial resets: "InterstitialPlacementCounter" 0, "LastInterstitialTime" now,
    // "FirstIntertitialShown" 1 and "InterstitialFlowerCounter" 0.
    static void ResetIntIntervals();

    // Rewarded videos: ready when the mechanism could show one for the placement now.
    static bool VideoAdReady(std::string_view placement);
    // False when none can be shown (done is then never called); otherwise done(result) comes
    // once, on a later frame.
    static bool ShowRewardedVideo(std::string_view placement, std::function<void(VideoResult)> done);

    // The kept events, oldest first.
    static std::vector<AnalyticsEvent> sentEvents();
    // Events sent but no longer kept (the oldest ones, beyond kKeptEvents).
    static std::size_t droppedEvents();
    // Forgets the kept events (a scenario that looks only at what comes next).
    static void ClearSentEvents();
    static void SetVerbose(bool v);
    static Event<const AnalyticsEvent&>& onEventSent();
};

}  // namespace zumbra::sdk
