#pragma once
// What the two mediation providers share: the configuration they read, the rewarded video's ending
// wait and the stored video counters.
#include <string>

#include "sdk/ads/AdsTiming.h"
#include "sdk/ads/IAdsProvider.h"

namespace zumbra::sdk {

class MediationProvider : public IAdsProvider {
public:
    // Stored ints: +1 per rewarded show, -1 per failure to play; +1 per cancelled video.
    static constexpr const char* kShowedVideoKey = "orvsdk_showed_video";
    static constexpr const char* kCanceledVideoKey = "orvsdk_canceled_video";
    // The reward may come after the close; it counts within this many real seconds.
    static constexpr double kEndingWaitSeconds = 1.0;

    explicit MediationProvider(AdsProviderConfig config) : config_(std::move(config)) {}

protected:
    std::string Parameter(const std::string& key) const {
        return config_.getParameter ? config_.getParameter(key) : std::string();
    }
    static void AddStored(const char* key, int delta);
    // A rewarded show starts: its result is still to come.
    void BeginVideo();
    // The video closed: at the end of the frame the ending wait starts, then success or cancel.
    void VideoClosed();
    // The video failed to play: VideoFailEvent(placement) at the end of the frame.
    void VideoFailedToPlay(const std::string& placement);
    void VideoRewarded() { wasRewarded_ = true; }

    AdsProviderConfig config_;
    AdsLife life_;
    bool wasRewarded_ = false;

private:
    // One result per show, whatever the native SDK repeats.
    bool videoResultPending_ = false;
};

}  // namespace zumbra::sdk
