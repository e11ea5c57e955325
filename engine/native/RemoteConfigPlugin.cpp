/*
 * Holds a set of key-to-text values per engine context, and simulates the plug-in that fetches
 * such a set from a backend. Changes to the set raise onValuesUpdated after the store is updated.
 * Initialize must succeed before Fetch does anything; their return values tell only whether the
 * request was taken, and the outcome reaches the receiver later by method name. Fetch answers from
 * the interval cache, a scripted failure, a real server, a served text or a served value set, in
 * that order.
 */
#include "engine/native/RemoteConfigPlugin.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Time.h"
#include "engine/native/NativeBridge.h"
#include "engine/native/NativePlugins.h"
#include "engine/native/StandInCalls.h"
#include "engine/native/StandInTimers.h"
#include "engine/net/HttpClient.h"

namespace zumbra {

namespace {

constexpr std::string_view kStandIn = "remoteConfig";

// The values of one engine context, and the device's plug-in.
struct State {
    // What the game reads; the served fields below are what the simulated backend would hand out.
    RemoteConfigPlugin::Values values;
    Event<> valuesUpdated;
    RemoteConfigPluginSettings settings;
    RemoteConfigPlugin::Values served;
    // When set, it takes precedence over served.
    std::optional<std::string> servedText;
    std::shared_ptr<NativeObject> receiver;
    bool initialized = false;
    int minimumInterval = 0;
    std::optional<double> lastSuccess;  // real time of the last fetch that reached the backend
    int answered = 0, cached = 0;
    std::unique_ptr<HttpClient> http;
    // Destroyed before the rest: its worker must not deliver into a dying state.
    ~State() { http.reset(); }
};

State& S() {
    return EngineContext::Get().Module<State>();
}

RemoteConfigPlugin::Values& Store() {
    return S().values;
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// A JSON object of key -> text; anything else is refused with the reason.
bool ParseValues(std::string_view text, RemoteConfigPlugin::Values& values, std::string* error) {
    // The last argument turns exceptions off; bad input gives a discarded value, which is tested
    // next.
    nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        SetError(error, "not valid JSON");
        return false;
    }
    if (!doc.is_object()) {
        SetError(error, "expected a JSON object of key -> text");
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (!it.value().is_string()) {
            SetError(error, "value of \"" + it.key() + "\" is not a string");
            return false;
        }
        // Does not overwrite a key already in values, and a refusal further on leaves the earlier
        // keys in, so callers pass an empty local set and use it only on success.
        values.emplace(it.key(), it.value().get<std::string>());
    }
    return true;
}

// The values of a JSON file; errors name the file.
bool ReadValuesFile(const std::filesystem::path& path, RemoteConfigPlugin::Values& values, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SetError(error, "cannot open " + path.string());
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file gets past this check and is then refused by the parser as not valid JSON.
    if (in.bad()) {
        SetError(error, "cannot read " + path.string());
        return false;
    }
    std::string why;
    if (!ParseValues(text.str(), values, &why)) {
        SetError(error, path.string() + ": " + why);
        return false;
    }
    return true;
}

}  // namespace

// A missing key and an empty value both give an empty text; HasValue tells them apart.
std::string RemoteConfigPlugin::GetValue(std::string_view key) {
    auto& values = Store();
    auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

bool RemoteConfigPlugin::HasValue(std::string_view key) {
    auto& values = Store();
    return values.find(key) != values.end();
}

const RemoteConfigPlugin::Values& RemoteConfigPlugin::All() {
    return Store();
}

// Raises the event even if the value is the same as before.
void RemoteConfigPlugin::SetValue(std::string_view key, std::string_view value) {
    auto& values = Store();
    auto it = values.find(key);
    if (it == values.end())
        values.emplace(std::string(key), std::string(value));
    else
        it->second = std::string(value);
    onValuesUpdated().Raise();
}

// Replaces the whole set, so keys absent from the new one are gone.
void RemoteConfigPlugin::SetValues(const Values& values) {
    Store() = values;
    onValuesUpdated().Raise();
}

void RemoteConfigPlugin::Clear() {
    Store().clear();
    onValuesUpdated().Raise();
}

// Parsed into a local set first: on failure the store keeps its values and no event is raised.
bool RemoteConfigPlugin::LoadJsonText(std::string_view text, std::string* error) {
    Values values;
    if (!ParseValues(text, values, error)) return false;
    SetValues(values);
    return true;
}

bool RemoteConfigPlugin::LoadJsonFile(const std::filesystem::path& path, std::string* error) {
    Values values;
    if (!ReadValuesFile(path, values, error)) return false;
    SetValues(values);
    return true;
}

Event<>& RemoteConfigPlugin::onValuesUpdated() {
    return S().valuesUpdated;
}

}  // namespace zumbra

namespace zumbra {

namespace {

double RealNow() {
    return Engine::Current() ? Time::realtimeSinceStartup() : 0.0;
}

// Calls the receiver by method name after the configured latency. The receiver is taken now and
// held weakly, so a later Initialize does not redirect an answer under way, and an answer for a
// destroyed receiver is dropped.
void Answer(std::string method, std::vector<std::string> arguments = {}) {
    State& s = S();
    std::weak_ptr<NativeObject> receiver = s.receiver;
    StandInTimers::After(s.settings.latency, [receiver, method = std::move(method), arguments = std::move(arguments)] {
        if (auto r = receiver.lock()) r->Call(method, arguments);
    });
}

}  // namespace

void RemoteConfigPlugin::Configure(const RemoteConfigPluginSettings& settings) {
    S().settings = settings;
}

const RemoteConfigPluginSettings& RemoteConfigPlugin::settings() {
    return S().settings;
}

// Drops a served text too, since it would otherwise hide these values.
void RemoteConfigPlugin::Serve(const Values& values) {
    State& s = S();
    s.served = values;
    s.servedText.reset();
}

void RemoteConfigPlugin::ServeText(std::string text) {
    S().servedText = std::move(text);
}

// A file that cannot be read or parsed leaves what was served before in place.
bool RemoteConfigPlugin::ServeJsonFile(const std::filesystem::path& path, std::string* error) {
    Values values;
    if (!ReadValuesFile(path, values, error)) return false;
    Serve(values);
    return true;
}

bool RemoteConfigPlugin::IsInstalled() {
    return S().settings.installed;
}

bool RemoteConfigPlugin::Initialize(int minimumFetchIntervalSeconds, std::shared_ptr<NativeObject> receiver) {
    State& s = S();
    if (!s.settings.installed) return false;
    StandInCalls::Record(kStandIn, "initialize", std::to_string(minimumFetchIntervalSeconds));
    s.receiver = std::move(receiver);
    // Negative intervals count as 0, which turns the cache off.
    s.minimumInterval = minimumFetchIntervalSeconds < 0 ? 0 : minimumFetchIntervalSeconds;
    // A scripted failure still returns true, because the call was taken; it leaves initialized as
    // it was.
    if (s.settings.failInitialize) {
        Answer("OnInitializeFailed");
        return true;
    }
    s.initialized = true;
    Answer("OnInitializeSucceeded");
    return true;
}

bool RemoteConfigPlugin::Fetch() {
    State& s = S();
    if (!s.settings.installed || !s.initialized) return false;
    const double now = RealNow();
    // With an interval of 60 and a last success at 100, a fetch at 130 is cached (30 < 60) and one
    // at 160 goes through. Before the first success there is nothing to compare with.
    const bool fromCache = s.lastSuccess && now - *s.lastSuccess < s.minimumInterval;
    StandInCalls::Record(kStandIn, "fetch", fromCache ? "cached" : "");
    if (fromCache) {
        ++s.cached;
        // The values stay as they are; the receiver is only told of success.
        Answer("OnFetchSucceeded");
        return true;
    }
    // Tested after the cache, so a fetch within the interval still succeeds while failures are
    // scripted.
    if (s.settings.failFetch) {
        Answer("OnFetchFailed");
        return true;
    }
    // Counted before a server request has its outcome.
    ++s.answered;
    if (!s.settings.serverUrl.empty()) {
        // The answer comes back through the bridge's deliveries, which the running engine makes.
        if (Engine* engine = Engine::Current()) NativeBridge::Attach(*engine);
        // Made on first use and kept for later fetches. Its callbacks are posted to the bridge, so
        // the response handler runs on the main thread, where the state may be touched.
        if (!s.http) s.http = std::make_unique<HttpClient>([](std::function<void()> f) { NativeBridge::Post(std::move(f)); });
        HttpRequest request;
        request.url = s.settings.serverUrl;
        request.timeoutMs = 10000;
        std::weak_ptr<NativeObject> receiver = s.receiver;
        s.http->Send(std::move(request), [receiver, now](const HttpResponse& response) {
            State& st = S();
            if (response.ok()) {
                // The time of the request, not of the response, starts the interval. A failed
                // response leaves lastSuccess alone, so the next fetch is not held back by it.
                st.lastSuccess = now;
                st.servedText = response.body;
                Answer("ConfigJsonReceiver", {response.body});
            } else {
                Answer("OnFetchFailed");
            }
        });
        return true;
    }
    s.lastSuccess = now;
    if (s.servedText) {
        // The raw text goes to the receiver; the store is not changed here.
        Answer("ConfigJsonReceiver", {*s.servedText});
    } else {
        // The fetched set becomes readable when the answer arrives.
        std::weak_ptr<NativeObject> receiver = s.receiver;
        // Copied, so a Serve call during the latency does not alter this answer.
        Values served = s.served;
        StandInTimers::After(s.settings.latency, [receiver, served = std::move(served)] {
            // Stored before the receiver is called, so it can read the new values at once. The
            // store is updated even if the receiver is gone.
            SetValues(served);
            if (auto r = receiver.lock()) r->Call("OnFetchSucceeded", {});
        });
    }
    return true;
}

int RemoteConfigPlugin::fetchesAnswered() {
    return S().answered;
}

int RemoteConfigPlugin::fetchesFromCache() {
    return S().cached;
}

}  // namespace zumbra
