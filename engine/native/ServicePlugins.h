#pragma once
// Stand-ins of the device's attribution, analytics, crash-reporting, push-messaging and social SDKs.
// Each records every call made to it in StandInCalls ("attribution", "analytics", "crash", "push",
// "social"); the ones that answer do so on a later frame through StandInTimers, by method name on the
// receiver they were given, as the real SDKs call their listeners. Main thread only.
#include <memory>
#include <string>
#include <string_view>

namespace zumbra {

class NativeObject;

struct AttributionSettings {
    enum class Conversion { Data, Never, Fail };
    Conversion conversion = Conversion::Data;
    double delay = 0.5;  // real seconds from Start to the conversion data (or the failure)
    // "delay=S" (seconds, a number >= 0), "never" or "fail"; false with *error for anything else.
    static bool Parse(std::string_view text, AttributionSettings& out, std::string* error = nullptr);
};

// Install attribution. After Start its receiver gets "onConversionDataSuccess" (JSON text) or
// "onConversionDataFail" (error text) once, by the settings.
class AttributionPlugin {
public:
    static void Configure(const AttributionSettings& settings);
    static const AttributionSettings& settings();

    static void Init(std::string_view devKey, std::string_view appId, std::shared_ptr<NativeObject> receiver);
    static void SetCustomerUserId(std::string_view id);
    static void Start();
    static void SetAdditionalData(std::string_view json);
    static void SetUninstallToken(std::string_view token);
    static void StartAdRevenue();
    static std::string DeviceId();  // the stand-in's fixed device id, recorded
    static bool started();
};

// Analytics forwarding; events and user properties carry data, the consent switch does not.
class AnalyticsPlugin {
public:
    static void LogEvent(std::string_view name, std::string_view parametersJson = {});
    static void SetConsent(bool granted);
    static void SetUserProperty(std::string_view name, std::string_view value);
    // The receiver gets "AppInstanceIdReceived" with the id later.
    static void RequestAppInstanceId(std::shared_ptr<NativeObject> receiver);
    static bool consent();
};

class CrashPlugin {
public:
    static void SetCollectionEnabled(bool enabled);
    static void LogMessage(std::string_view text);
    static void SetCustomKey(std::string_view key, std::string_view value);
    static void SetUserId(std::string_view id);
    static bool collectionEnabled();
};

class PushPlugin {
public:
    static void RequestToken();  // the desktop has no push token: it never answers
    static std::string token();  // empty
};

// The social SDK. Its initialisation sends nothing itself; it answers "OnInitComplete".
class SocialPlugin {
public:
    static void Init(std::string_view appId, std::shared_ptr<NativeObject> receiver);
    static void SetDataProcessingOptions(std::string_view options);
    static void SetAdvertiserTracking(bool enabled);
    static bool initialized();
};

}  // namespace zumbra
