/*
 * Answers for five device services with static methods over one State held by the engine context.
 * A call meant for an SDK is written to StandInCalls before it changes a flag or stores a
 * receiver. Answers go through CallLater, which gives StandInTimers a method name and texts to
 * deliver later. Attribution depends on order: Start reads the settings and the receiver at that
 * moment, so Configure and Init have to come first.
 */
#include "engine/native/ServicePlugins.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "engine/core/EngineContext.h"
#include "engine/native/NativePlugins.h"
#include "engine/native/StandInCalls.h"
#include "engine/native/StandInTimers.h"

namespace zumbra {

namespace {

// Real seconds, shared by the analytics id and the social initialisation; attribution waits for
// its own configurable delay instead.
constexpr double kAnswerLatency = 0.05;

struct State {
    AttributionSettings attribution;
    // A strong reference, because CallLater keeps a weak one: the receiver given to Init lives
    // until the answer is due even if the caller drops it.
    std::shared_ptr<NativeObject> attributionReceiver;
    bool attributionStarted = false;
    bool analyticsConsent = false;
    bool crashCollection = false;
    bool socialInitialized = false;
    std::shared_ptr<NativeObject> socialReceiver;
};

State& S() {
    return EngineContext::Get().Module<State>();
}

// Holds the receiver weakly, so a pending answer does not prolong its life; a null or destroyed
// receiver just misses the call. The before step runs even then, and ahead of the call, so a
// handler already sees the state that its answer announces.
void CallLater(double delay, const std::shared_ptr<NativeObject>& receiver, std::string method,
               std::vector<std::string> arguments, std::function<void()> before = {}) {
    std::weak_ptr<NativeObject> weak = receiver;
    StandInTimers::After(delay, [weak, method = std::move(method), arguments = std::move(arguments),
                                 before = std::move(before)] {
        if (before) before();
        if (auto r = weak.lock()) r->Call(method, arguments);
    });
}

}  // namespace

// Works on a fresh local value and copies it to out at the end, so a failed parse leaves out
// untouched. Parts the text does not name get their defaults: "never" keeps the 0.5 s delay, and
// "delay=2.5" gives Conversion::Data after 2.5 s.
bool AttributionSettings::Parse(std::string_view text, AttributionSettings& out, std::string* error) {
    AttributionSettings s;
    if (text == "never") {
        s.conversion = Conversion::Never;
    } else if (text == "fail") {
        s.conversion = Conversion::Fail;
    } else if (text.substr(0, 6) == "delay=") {
        std::string_view number = text.substr(6);
        double seconds = 0;
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), seconds);
        // Comparing end with the end of the text refuses "2s", where from_chars stops at the s.
        // The finite check is needed because from_chars accepts "inf" and "nan".
        if (number.empty() || ec != std::errc() || end != number.data() + number.size() || !std::isfinite(seconds) ||
            seconds < 0) {
            if (error) *error = "attribution: delay must be a number of seconds >= 0, got \"" + std::string(number) + "\"";
            return false;
        }
        s.delay = seconds;
    } else {
        if (error) *error = "attribution: expected delay=S, never or fail, got \"" + std::string(text) + "\"";
        return false;
    }
    out = s;
    return true;
}

void AttributionPlugin::Configure(const AttributionSettings& settings) {
    S().attribution = settings;
}

const AttributionSettings& AttributionPlugin::settings() {
    return S().attribution;
}

void AttributionPlugin::Init(std::string_view devKey, std::string_view appId, std::shared_ptr<NativeObject> receiver) {
    StandInCalls::Record("attribution", "init", std::string(devKey) + " " + std::string(appId));
    S().attributionReceiver = std::move(receiver);
}

void AttributionPlugin::SetCustomerUserId(std::string_view id) {
    StandInCalls::Record("attribution", "setCustomerUserId", id);
}

// Schedules at most one conversion answer per context, chosen by the settings in force now; a
// later Configure does not alter it.
void AttributionPlugin::Start() {
    State& s = S();
    StandInCalls::Record("attribution", "start");
    // Placed after Record, so repeated starts stay visible in the call list without causing a
    // second answer.
    if (s.attributionStarted) return;
    // Set before the switch, so started() is true even when the setting is Never and no answer
    // will come.
    s.attributionStarted = true;
    switch (s.attribution.conversion) {
    case AttributionSettings::Conversion::Never:
        break;
    case AttributionSettings::Conversion::Fail:
        CallLater(s.attribution.delay, s.attributionReceiver, "onConversionDataFail", {"stand-in failure"});
        break;
    case AttributionSettings::Conversion::Data:
        CallLater(s.attribution.delay, s.attributionReceiver, "onConversionDataSuccess",
                  {R"({"af_status":"Organic","is_first_launch":true})"});
        break;
    }
}

void AttributionPlugin::SetAdditionalData(std::string_view json) {
    StandInCalls::Record("attribution", "setAdditionalData", json);
}

void AttributionPlugin::SetUninstallToken(std::string_view token) {
    StandInCalls::Record("attribution", "setUninstallToken", token);
}

void AttributionPlugin::StartAdRevenue() {
    StandInCalls::Record("attribution", "startAdRevenue");
}

std::string AttributionPlugin::DeviceId() {
    StandInCalls::Record("attribution", "getDeviceId");
    return "0000000000000-0000000";
}

bool AttributionPlugin::started() {
    return S().attributionStarted;
}

// The detail is the name alone or the name, a space and the JSON, as in: level_up {"level":3}. It
// is recorded as carrying data, so StandInCalls::Violations counts it if consent was unanswered.
void AnalyticsPlugin::LogEvent(std::string_view name, std::string_view parametersJson) {
    StandInCalls::Record("analytics", "logEvent",
                         parametersJson.empty() ? std::string(name) : std::string(name) + " " + std::string(parametersJson));
}

// The last argument marks the call as carrying no data, so switching consent before the player has
// answered is no violation.
void AnalyticsPlugin::SetConsent(bool granted) {
    StandInCalls::Record("analytics", "setConsent", granted ? "true" : "false", false);
    S().analyticsConsent = granted;
}

void AnalyticsPlugin::SetUserProperty(std::string_view name, std::string_view value) {
    StandInCalls::Record("analytics", "setUserProperty", std::string(name) + "=" + std::string(value));
}

// The receiver is not stored here, so the caller must keep it alive until the answer arrives.
void AnalyticsPlugin::RequestAppInstanceId(std::shared_ptr<NativeObject> receiver) {
    // Asks the local SDK for its id; nothing leaves the device.
    StandInCalls::Record("analytics", "getAppInstanceId", {}, false);
    CallLater(kAnswerLatency, receiver, "AppInstanceIdReceived", {"desktop-app-instance"});
}

bool AnalyticsPlugin::consent() {
    return S().analyticsConsent;
}

void CrashPlugin::SetCollectionEnabled(bool enabled) {
    StandInCalls::Record("crash", "setCrashlyticsCollectionEnabled", enabled ? "true" : "false", false);
    S().crashCollection = enabled;
}

void CrashPlugin::LogMessage(std::string_view text) {
    // Kept on the device; sent with a report only while collection is enabled.
    StandInCalls::Record("crash", "log", text, false);
}

void CrashPlugin::SetCustomKey(std::string_view key, std::string_view value) {
    StandInCalls::Record("crash", "setCustomKey", std::string(key) + "=" + std::string(value), false);
}

void CrashPlugin::SetUserId(std::string_view id) {
    StandInCalls::Record("crash", "setUserId", id, false);
}

bool CrashPlugin::collectionEnabled() {
    return S().crashCollection;
}

void PushPlugin::RequestToken() {
    StandInCalls::Record("push", "getToken", {}, false);
}

std::string PushPlugin::token() {
    return {};
}

// initialized() turns true when the timer fires, not when this returns, and it does so even if the
// receiver is gone by then.
void SocialPlugin::Init(std::string_view appId, std::shared_ptr<NativeObject> receiver) {
    StandInCalls::Record("social", "init", appId, false);
    CallLater(kAnswerLatency, receiver, "OnInitComplete", {}, [] { S().socialInitialized = true; });
}

void SocialPlugin::SetDataProcessingOptions(std::string_view options) {
    StandInCalls::Record("social", "setDataProcessingOptions", options, false);
}

void SocialPlugin::SetAdvertiserTracking(bool enabled) {
    StandInCalls::Record("social", "setAdvertiserTrackingEnabled", enabled ? "true" : "false", false);
}

bool SocialPlugin::initialized() {
    return S().socialInitialized;
}

}  // namespace zumbra
