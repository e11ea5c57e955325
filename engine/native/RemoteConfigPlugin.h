#pragma once
// Stand-in of the publisher's native remote-configuration plug-in: the key -> text values of the last
// fetch, kept by the current engine context. Main thread only.
//
// As a device's plug-in it is initialised and asked to fetch; it answers its receiver on a later frame,
// after its latency in real time, by method name: "OnInitializeSucceeded", "OnInitializeFailed",
// "OnFetchSucceeded" (then All() holds the fetched set), "OnFetchFailed" and "ConfigJsonReceiver" (one
// argument: the fetched text, as the publisher's server answers it). What a fetch brings is what the
// backend serves: a set given by Serve (the --remote file), a text given by ServeText, or the answer of
// the publisher's server at serverUrl. Every call is recorded in StandInCalls as "remoteConfig".
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Event.h"

namespace zumbra {

class NativeObject;

struct RemoteConfigPluginSettings {
    bool installed = true;        // false: a device without the plug-in (its class cannot be found)
    double latency = 0.1;         // real seconds from a call to its answer
    bool failInitialize = false;  // initialisation answers OnInitializeFailed
    bool failFetch = false;       // every fetch answers OnFetchFailed
    // When not empty, a fetch asks GET serverUrl (the publisher server's /remote-config) and hands
    // its body to ConfigJsonReceiver; a transfer that fails answers OnFetchFailed.
    std::string serverUrl;
};

class RemoteConfigPlugin {
public:
    using Values = std::map<std::string, std::string, std::less<>>;

    // The empty text when the key is absent (readers treat both alike).
    static std::string GetValue(std::string_view key);
    static bool HasValue(std::string_view key);
    static const Values& All();

    // Each of these raises onValuesUpdated once.
    static void SetValue(std::string_view key, std::string_view value);
    static void SetValues(const Values& values);  // replaces the whole set, as a fetch does
    static void Clear();

    // Replaces the set with a JSON object of key -> text. On failure (unreadable file, not an object,
    // a member that is not a string) nothing changes, false is returned and *error says why.
    static bool LoadJsonFile(const std::filesystem::path& path, std::string* error = nullptr);
    // The same for JSON text already in memory.
    static bool LoadJsonText(std::string_view text, std::string* error = nullptr);

    // Raised after every change of the values.
    static Event<>& onValuesUpdated();

    // The device and its backend.
    static void Configure(const RemoteConfigPluginSettings& settings);
    static const RemoteConfigPluginSettings& settings();
    static void Serve(const Values& values);  // what the next fetches bring (OnFetchSucceeded)
    static void ServeText(std::string text);  // a raw answer instead (ConfigJsonReceiver)
    // A JSON object of key -> text, checked as LoadJsonFile checks it; on failure nothing is served.
    static bool ServeJsonFile(const std::filesystem::path& path, std::string* error = nullptr);
    static bool IsInstalled();

    // The native calls. False when the plug-in is missing (nothing is answered then) or, for Fetch,
    // not initialised. A fetch within the minimum interval of the last successful one answers with
    // the values already fetched, without asking the backend.
    static bool Initialize(int minimumFetchIntervalSeconds, std::shared_ptr<NativeObject> receiver);
    static bool Fetch();
    static int fetchesAnswered();    // fetches that asked the backend
    static int fetchesFromCache();   // fetches answered within the minimum interval
};

}  // namespace zumbra
