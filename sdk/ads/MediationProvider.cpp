/*
 * Settles a rewarded video with a single result, success, cancel or failure, and stores the counts
 * of shown and cancelled videos; BeginVideo opens the result, and VideoClosed or VideoFailedToPlay
 * closes it.
 */
#include "sdk/ads/MediationProvider.h"

#include "engine/storage/SettingsStore.h"

namespace zumbra::sdk {

void MediationProvider::AddStored(const char* key, int delta) {
    SettingsStore& prefs = Prefs::Get();
    prefs.SetInt(key, prefs.GetInt(key, 0) + delta);
}

void MediationProvider::BeginVideo() {
    wasRewarded_ = false;
    videoResultPending_ = true;
    AddStored(kShowedVideoKey, 1);
}

void MediationProvider::VideoClosed() {
    if (!videoResultPending_) return;
    videoResultPending_ = false;
    AtEndOfFrame(life_, [this] {
        AfterRealSeconds(life_, kEndingWaitSeconds, [this] {
            if (wasRewarded_) {
                VideoSuccessEvent.Raise();
            } else {
                AddStored(kCanceledVideoKey, 1);
                VideoCaneceledEvent.Raise();
            }
        });
    });
}

void MediationProvider::VideoFailedToPlay(const std::string& placement) {
    if (!videoResultPending_) return;
    videoResultPending_ = false;
    // Takes back the show that BeginVideo counted, since the video did not play: 4 became 5 there
    // and is 4 again here.
    AddStored(kShowedVideoKey, -1);
    AtEndOfFrame(life_, [this, placement] { VideoFailEvent.Raise(placement); });
}

}  // namespace zumbra::sdk
