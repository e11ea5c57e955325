/*
 * Answers identifier requests from a setting and an id kept per engine context behind a mutex. A
 * request copies both under the lock, then either refuses at once or posts the answer through
 * NativeBridge, whose driver delivers it later.
 */
#include "engine/native/AdvertisingIdentifierQuery.h"

#include <atomic>
#include <mutex>

#include "engine/core/Engine.h"
#include "engine/core/EngineContext.h"
#include "engine/native/NativeBridge.h"

namespace zumbra {

namespace {

constexpr const char* kDefaultId = "5a1d0c3e-7b2f-4e8a-9c61-2f0d3b7e9a44";
// What a phone reports when the user limited ad tracking.
constexpr const char* kZeroId = "00000000-0000-0000-0000-000000000000";

struct State {
    std::mutex mutex;
    AdTracking setting = AdTracking::Unavailable;
    std::string id = kDefaultId;
    int requests = 0;
};

// The device setting of one engine context.
State& S() {
    return EngineContext::Get().Module<State>();
}

}  // namespace

void AdvertisingIdentifierQuery::SetDeviceSetting(AdTracking setting) {
    std::lock_guard lock(S().mutex);
    S().setting = setting;
}

AdTracking AdvertisingIdentifierQuery::DeviceSetting() {
    std::lock_guard lock(S().mutex);
    return S().setting;
}

void AdvertisingIdentifierQuery::SetAdvertisingId(std::string id) {
    std::lock_guard lock(S().mutex);
    S().id = std::move(id);
}

bool AdvertisingIdentifierQuery::RequestAdvertisingIdentifierAsync(Callback callback) {
    AdTracking setting;
    std::string id;
    {
        std::lock_guard lock(S().mutex);
        // Counted before the setting is examined, so refused requests are included.
        ++S().requests;
        setting = S().setting;
        id = S().id;
    }
    if (setting == AdTracking::Unavailable) return false;
    // Makes sure a driver exists to deliver the answer; without a current engine the answer just
    // waits in the queue.
    if (Engine* engine = Engine::Current()) NativeBridge::Attach(*engine);
    const bool enabled = setting == AdTracking::Enabled;
    // The id and flag are fixed now, so changing the setting before delivery does not alter this
    // answer. A limited device gives the zero id and false.
    NativeBridge::Post([callback = std::move(callback), enabled, id = enabled ? id : std::string(kZeroId)] {
        if (callback) callback(id, enabled, "");
    });
    return true;
}

int AdvertisingIdentifierQuery::requests() {
    std::lock_guard lock(S().mutex);
    return S().requests;
}

// Matches exactly, including case: "Enabled" gives nullopt.
std::optional<AdTracking> AdvertisingIdentifierQuery::Parse(std::string_view text) {
    if (text == "enabled") return AdTracking::Enabled;
    if (text == "limited") return AdTracking::Limited;
    if (text == "unavailable") return AdTracking::Unavailable;
    return std::nullopt;
}

std::string_view AdvertisingIdentifierQuery::Name(AdTracking setting) {
    switch (setting) {
        case AdTracking::Enabled:
            return "enabled";
        case AdTracking::Limited:
            return "limited";
        case AdTracking::Unavailable:
            return "unavailable";
    }
    // Reached only by a value outside the enumeration, such as one made by a cast.
    return "unavailable";
}

}  // namespace zumbra
