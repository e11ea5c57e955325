#pragma once
// The app's remote parameters: a flat key -> text map filled from the native remote-configuration
// plug-in, empty until the first fetch. One object, made by OrvSDK once the analytics consent is
// decided; the class-wide reads and events belong to the current engine context. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Event.h"

namespace zumbra::sdk {

class FirebaseRemoteConfig {
public:
    using Values = std::map<std::string, std::string, std::less<>>;
    static constexpr int kMinimumFetchInterval = 3600;

    FirebaseRemoteConfig();   // becomes the instance
    ~FirebaseRemoteConfig();  // the values stay readable, the plug-in's answers are dropped
    FirebaseRemoteConfig(const FirebaseRemoteConfig&) = delete;
    FirebaseRemoteConfig& operator=(const FirebaseRemoteConfig&) = delete;

    static FirebaseRemoteConfig* instance();

    // The empty text when nothing was fetched or the key is absent.
    static std::string GetValueForKey(std::string_view key);
    static const Values& values();
    // Where the values came from: "" (nothing fetched), "plugin" (a fetch's set), "json" (a fetched
    // JSON text), "test" (SetFetchedValues).
    static const std::string& source();

    static void Initialize();  // minimum fetch interval 3600 s
    static void TestMode();    // minimum fetch interval 0
    static void FetchFirebaseRemoteConfig();

    static bool FirebaseConfigInitialized();
    static bool FirebaseConfigReady();    // a fetch succeeded
    static bool FirebaseConfigFetched();  // a fetch ended, either way

    static Event<>& FirebaseRemoteConfigInitializedSuccessfulEvent();
    static Event<>& FirebaseRemoteConfigInitializedFailEvent();
    static Event<>& FirebaseRemoteConfigFetchedSuccessfulEvent();
    static Event<>& FirebaseRemoteConfigForceFetchedSuccessfulEvent();
    static Event<>& FirebaseRemoteConfigFetchedFailEvent();

    // The plug-in's callbacks (it calls them by name on a later frame).
    void OnInitializeSucceeded();
    void ConfigInitialized(const std::string& message);
    void OnInitializeFailed();
    void OnFetchFailed();
    void ConfigLoadFailed(const std::string& message);
    void OnFetchSucceeded();
    void OnForceFetchSucceeded();
    // A JSON object: every member becomes key -> its value as text (strings as they are, other values
    // as JSON). An empty text or anything but an object keeps the values and fails the fetch.
    void ConfigJsonReceiver(const std::string& json);

    // Tests and tools: the values as if a fetch had brought them (ready, fetched, the success event).
    static void SetFetchedValues(Values values);
    static void SetFetchedValue(std::string_view key, std::string_view value);

private:
    void InitializeWith(int minimumInterval);
    void ReadPluginValues();
    void Failed();
    class Receiver;
    std::shared_ptr<Receiver> receiver_;
};

}  // namespace zumbra::sdk
