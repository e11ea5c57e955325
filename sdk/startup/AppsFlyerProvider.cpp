/*
 * Starts the attribution SDK and turns its answer into analytics properties, a stored ad source
 * and one event. Initialize hands the receiver to the plug-in and starts a time-out routine beside
 * it; whichever ends first sets the has-data flag and raises ReceivedConversionData. The time-out
 * goes through the same failure method as a real error, so waiting code has a single event to
 * listen to.
 */
#include "sdk/startup/AppsFlyerProvider.h"

#include <fmt/core.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/native/NativePlugins.h"
#include "engine/native/ServicePlugins.h"
#include "engine/storage/SettingsStore.h"

namespace zumbra::sdk {

class AppsFlyerProvider::Receiver final : public NativeObject {
public:
    explicit Receiver(AppsFlyerProvider* owner) : owner_(owner) {}
    void Detach() { owner_ = nullptr; }
    std::string_view InterfaceName() const override { return "AppsFlyerConversionData"; }
    void Call(std::string_view method, const std::vector<std::string>& arguments) override {
        if (!owner_) return;
        const std::string argument = arguments.empty() ? std::string() : arguments.front();
        if (method == "onConversionDataSuccess") owner_->onConversionDataSuccess(argument);
        else if (method == "onConversionDataFail") owner_->onConversionDataFail(argument);
        else fmt::print(stderr, "{}: {}\n", method, argument);
    }

private:
    AppsFlyerProvider* owner_;
};

namespace {

// The raw pointer holds because the routine is owned by the provider's life, and the destructor
// stops all routines of that life.
Task<void> ConversionTimeout(AppsFlyerProvider* provider) {
    RealSeconds wait{float(AppsFlyerProvider::kConversionTimeout)};
    co_await wait;
    // The flag is also set by a reported failure, so the time-out stays silent after either kind
    // of answer.
    if (!provider->HasConversionData()) provider->onConversionDataFail("timeout");
}

}  // namespace

AppsFlyerProvider::AppsFlyerProvider(Engine& engine)
    : engine_(engine), life_(std::make_shared<Life>()), receiver_(std::make_shared<Receiver>(this)) {}

AppsFlyerProvider::~AppsFlyerProvider() {
    receiver_->Detach();
    life_->alive = false;
    engine_.scheduler().StopOwnedBy(life_.get());
}

void AppsFlyerProvider::Initialize(const std::string& appId, const std::string& devKey) {
    fmt::print(stderr, "START APPS FLYER INITIALIZE \n");
    // The plug-in takes the key first and the id second, the reverse of this method's own
    // parameters.
    AttributionPlugin::Init(devKey, appId, receiver_);
    AttributionPlugin::Start();
    engine_.scheduler().Start(ConversionTimeout(this), life_);
    if (std::string token = PushPlugin::token(); !token.empty()) AttributionPlugin::SetUninstallToken(token);
    fmt::print(stderr, "END APPS FLYER INITIALIZE \n");
}

void AppsFlyerProvider::onConversionDataSuccess(const std::string& json) {
    nlohmann::json data = nlohmann::json::parse(json, nullptr, false);
    if (data.is_object()) {
        // Gives a member as text: strings without quotes, other values as JSON, and an absent key
        // as the empty text.
        auto text = [&](const char* key) -> std::string {
            auto it = data.find(key);
            if (it == data.end()) return {};
            return it->is_string() ? it->get<std::string>() : it->dump();
        };
        if (data.contains("af_status")) {
            // Status "Non-organic" with media_source "net1" stores "net1"; any other status, or a
            // missing media_source, stores "organic".
            std::string source = "organic";
            if (text("af_status") == "Non-organic" && data.contains("media_source")) source = text("media_source");
            AnalyticsPlugin::SetUserProperty("ad_network", source);
            Prefs::Get().SetString("OrvSDK_ad_source", source);
        }
        if (data.contains("campaign")) AnalyticsPlugin::SetUserProperty("campaign", text("campaign"));
    }
    // Keeps the first result: empty becomes "data", while an earlier "timeout" or "fail" stays,
    // even though the late data has been applied above.
    if (result_.empty() || result_ == "timeout") result_ = result_.empty() ? "data" : result_;
    received_ = true;
    // Set before the raise, so subscribers that ask HasConversionData get true. Text that is not a
    // JSON object gets here too and still ends the wait.
    hasConversionData_ = true;
    ReceivedConversionData.Raise();
}

void AppsFlyerProvider::onConversionDataFail(const std::string& error) {
    AnalyticsPlugin::SetUserProperty("ad_network", "unknown");
    if (result_.empty()) result_ = error == "timeout" ? "timeout" : "fail";
    hasConversionData_ = true;
    ReceivedConversionData.Raise();
}

}  // namespace zumbra::sdk
