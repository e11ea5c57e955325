#include "apps/zumbra/SdkSnapshot.h"

#include <CLI/CLI.hpp>
#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "apps/zumbra/GameSession.h"
#include "apps/zumbra/Options.h"
#include "engine/native/AdEngine.h"
#include "engine/native/ServicePlugins.h"
#include "engine/native/StandInCalls.h"
#include "sdk/remote/FirebaseRemoteConfig.h"
#include "sdk/startup/AppsFlyerProvider.h"
#include "sdk/startup/OrvSDK.h"

namespace zumbra::app {

using nlohmann::json;

// The options are bound to the fields of `options` by reference and filled during the parse, so
// that object must stay alive and in place until ParseOptions has returned.
void AddSdkOptions(CLI::App& command, SessionOptions& options) {
    command.add_option("--ads", options.ads)->type_name("KEY=VALUE,... (the ad engine; see README)");
    Accepted(command.add_option("--attribution", options.attribution)->type_name("delay=SECONDS, never or fail"),
        [](const std::string& v) {
            // The parse is only a trial: the settings and the detailed error are dropped, the
            // option keeps its original text, and the fixed refusal is what the user sees.
            AttributionSettings settings;
            std::string error;
            return AttributionSettings::Parse(v, settings, &error);
        },
        "takes delay=SECONDS, never or fail");
    command.add_option("--audit", options.audit)->type_name("a file");
}

void AddSdkSnapshot(json& snapshot) {
    using sdk::FirebaseRemoteConfig;
    using sdk::OrvSDK;
    json s;
    OrvSDK* orv = OrvSDK::Instance();
    s["initializationComplete"] = OrvSDK::InitializationComplete();
    // The instance can exist before it has a provider, so both pointers are tested; the provider
    // is then an empty text, where the overlay says "none".
    s["provider"] = orv && orv->adsProvider() ? orv->adsProvider()->ClassName() : "";
    s["mediation"] = orv ? orv->mediationTag() : "";
    s["firstSession"] = orv && orv->isFirstSession();
    s["noAds"] = orv && orv->noAds();
    // Null means there is no attribution object; an empty text means there is one but it holds no
    // result yet.
    s["attribution"] = orv && orv->attribution() ? json(orv->attribution()->conversionResult()) : json(nullptr);
    s["remoteFetched"] = FirebaseRemoteConfig::FirebaseConfigFetched();
    s["remoteReady"] = FirebaseRemoteConfig::FirebaseConfigReady();
    s["remoteSource"] = FirebaseRemoteConfig::source();
    s["remoteValues"] = FirebaseRemoteConfig::values().size();
    s["reviewMode"] = orv && orv->reviewMode();
    s["adsLoaded"] = {{"interstitial", AdEngine::LoadedCount(AdFormat::Interstitial)},
                      {"rewarded", AdEngine::LoadedCount(AdFormat::Rewarded)},
                      {"banner", AdEngine::LoadedCount(AdFormat::Banner)}};
    // The format is reported only while an ad is active; otherwise the value is null.
    s["adOnScreen"] = AdEngine::showing().active ? json(AdFormatName(AdEngine::showing().format)) : json(nullptr);
    json closing = json::object();
    // Events with a zero count are kept here, unlike in the overlay, so the keys do not depend on
    // what has happened.
    for (const auto& [name, count] : OrvSDK::closingEvents()) closing[name] = count;
    s["closingEvents"] = closing;
    json calls = json::object();
    // These names are the keys StandInCalls counts by. Calls recorded under a name not listed here
    // would not appear in "calls".
    for (const char* standIn : {"ads", "attribution", "remoteConfig", "analytics", "crash", "push", "social"})
        calls[standIn] = StandInCalls::Count(standIn);
    s["calls"] = calls;
    s["consentViolations"] = StandInCalls::Violations();
    // Replaces any earlier "sdk" value as a whole instead of merging into it.
    snapshot["sdk"] = s;
}

// Builds the text from the current state on each call and keeps nothing between calls. The last
// line ends without a newline.
std::string SdkOverlayLines() {
    using sdk::FirebaseRemoteConfig;
    using sdk::OrvSDK;
    OrvSDK* orv = OrvSDK::Instance();
    std::string out;
    const char* provider = orv && orv->adsProvider() ? orv->adsProvider()->ClassName() : "none";
    out += fmt::format("ads started: {}  provider: {}{}\n", OrvSDK::InitializationComplete() ? "yes" : "no",
                       provider, orv && orv->noAds() ? "  (no ads)" : "");
    // Ready is tested before Fetched, so "failed" means the fetch ended without the values
    // becoming ready, and "waiting" means neither has happened.
    out += fmt::format("remote: {}  source: {}  values: {}  review mode: {}\n",
                       FirebaseRemoteConfig::FirebaseConfigReady()     ? "fetched"
                       : FirebaseRemoteConfig::FirebaseConfigFetched() ? "failed"
                                                                       : "waiting",
                       FirebaseRemoteConfig::source().empty() ? "-" : FirebaseRemoteConfig::source(),
                       FirebaseRemoteConfig::values().size(), orv && orv->reviewMode() ? "on" : "off");
    // A missing instance, a missing attribution object and an empty result all read as "waiting";
    // the snapshot keeps these apart.
    out += fmt::format("attribution: {}\n", orv && orv->attribution() && !orv->attribution()->conversionResult().empty()
                                                 ? orv->attribution()->conversionResult()
                                                 : "waiting");
    out += fmt::format("ads loaded: interstitial {}  rewarded {}  banner {}{}\n",
                       AdEngine::LoadedCount(AdFormat::Interstitial), AdEngine::LoadedCount(AdFormat::Rewarded),
                       AdEngine::LoadedCount(AdFormat::Banner),
                       AdEngine::showing().active ? std::string("  on screen: ") + AdFormatName(AdEngine::showing().format)
                                                  : std::string());
    std::string closing;
    // Zero counts are skipped to keep the line short; if nothing remains, the line says "none".
    for (const auto& [name, count] : OrvSDK::closingEvents())
        if (count) closing += fmt::format(" {} {}", name, count);
    out += "closing events:" + (closing.empty() ? std::string(" none") : closing) + "\n";
    out += fmt::format("consent violations: {}\n", StandInCalls::Violations());
    const auto& calls = StandInCalls::All();
    out += "last calls:";
    // Shows the last five calls, oldest first: with 12 recorded, i runs from 7 to 11. The size
    // test matters because the subtraction is unsigned, and with 3 calls it would wrap to a huge
    // index and show nothing.
    for (std::size_t i = calls.size() > 5 ? calls.size() - 5 : 0; i < calls.size(); ++i)
        out += fmt::format("\n  {:.1f}s {} {}", calls[i].realTime, calls[i].standIn, calls[i].method);
    return out;
}

}  // namespace zumbra::app
