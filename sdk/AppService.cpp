/*
 * Records analytics events in a ring of fixed size and passes ad requests on to Ads. All state
 * sits in one Events record per engine context, so a new context starts with no events and zero
 * counts. The pacing values are the exception: they go to the settings store.
 */
#include "sdk/AppService.h"

#include <fmt/core.h>

#include <array>

#include "engine/core/Clock.h"
#include "engine/core/EngineContext.h"
#include "engine/storage/SettingsStore.h"
#include "sdk/ads/Ads.h"

namespace zumbra::sdk {

namespace {

// One engine context's events: a ring of the newest ones.
struct Events {
    std::array<AppService::AnalyticsEvent, AppService::kKeptEvents> ring;
    std::size_t next = 0;  // where the next event goes
    // Never above kKeptEvents; the oldest kept event lies this many slots behind next, wrapping
    // round.
    std::size_t kept = 0;
    std::size_t dropped = 0;
    bool verbose = false;
    Event<const AppService::AnalyticsEvent&> sent;
    std::size_t interstitials = 0;
};

Events& E() {
    return EngineContext::Get().Module<Events>();
}

}  // namespace

void AppService::SendEvent(const std::string& name, std::vector<std::pair<std::string, std::string>> parameters) {
    Events& e = E();
    // In a full ring the slot at next holds the oldest event, which is overwritten below and
    // counted as dropped.
    if (e.kept == kKeptEvents)
        ++e.dropped;
    else
        ++e.kept;
    AnalyticsEvent& event = e.ring[e.next];
    e.next = (e.next + 1) % kKeptEvents;
    event.name = name;
    event.parameters = std::move(parameters);
    if (e.verbose) {
        std::string p;
        for (auto& [k, v] : event.parameters) p += fmt::format(" {}={}", k, v);
        fmt::print("analytics: {}{}\n", name, p);
    }
    // Handlers get a reference into the ring; one that needs the event later must copy it, as the
    // slot is reused.
    e.sent.Raise(event);
}

void AppService::SendLevelUp(int level, int worldId) {
    SendEvent("exp_level", {{"world_id", std::to_string(worldId)}, {"level_id", std::to_string(level)}});
}

bool AppService::ShowInterstitial(std::string_view placement) {
    Events& e = E();
    if (Ads::provider()) {
        ++e.interstitials;
        // An interstitial that fails leaves the pacing values alone. The true below means
        // requested, not shown.
        Ads::ShowInterstitial(placement, [](bool shown) {
            if (shown) ResetIntIntervals();
        });
        return true;
    }
    // The notice is printed only if this is the context's first request; later ones are just
    // counted.
    if (e.interstitials++ == 0)
        fmt::print(stderr, "AppService: interstitial {} requested; no ads SDK is connected, so none shows\n",
                   placement);
    ResetIntIntervals();
    return true;
}

std::size_t AppService::interstitialRequests() { return E().interstitials; }

bool AppService::VideoAdReady(std::string_view placement) { return Ads::IsRewardedReady(placement); }

bool AppService::ShowRewardedVideo(std::string_view placement, std::function<void(VideoResult)> done) {
    if (!VideoAdReady(placement)) return false;
    Ads::ShowRewarded(placement, [done = std::move(done)](Ads::Result r) {
        // The number is carried over as it is, so both enums must give the same result the same
        // value.
        if (done) done(VideoResult(int(r)));
    });
    return true;
}

void AppService::ResetIntIntervals() {
    SettingsStore& prefs = Prefs::Get();
    prefs.SetInt("InterstitialPlacementCounter", 0);
    prefs.SetString("LastInterstitialTime", Clock::TicksText(Clock::DateTimeBinaryOfUtcTicks(Clock::UtcNowTicks())));
    // The spelling is part of the stored key; a corrected one would miss values already saved.
    prefs.SetInt("FirstIntertitialShown", 1);
    prefs.SetInt("InterstitialFlowerCounter", 0);
}

std::vector<AppService::AnalyticsEvent> AppService::sentEvents() {
    const Events& e = E();
    std::vector<AnalyticsEvent> out;
    out.reserve(e.kept);
    // Adding kKeptEvents first keeps the unsigned sum from going below zero. With next 5 and kept
    // 5, i = 0 gives 256 % 256 = slot 0; with next 3 and a full ring it gives slot 3, the oldest.
    for (std::size_t i = 0; i < e.kept; ++i) out.push_back(e.ring[(e.next + kKeptEvents - e.kept + i) % kKeptEvents]);
    return out;
}

std::size_t AppService::droppedEvents() { return E().dropped; }

// The dropped and interstitial counts go on unchanged.
void AppService::ClearSentEvents() {
    Events& e = E();
    e.kept = 0;
    e.next = 0;
}

void AppService::SetVerbose(bool v) { E().verbose = v; }

Event<const AppService::AnalyticsEvent&>& AppService::onEventSent() { return E().sent; }

}  // namespace zumbra::sdk
