/*
 * Turns the named callbacks of the native plug-in into a key-to-text map, a few flags and events.
 * Receiver passes each callback to the object; a success replaces the map and sets the flags
 * before it raises its event, while a failure leaves the map alone and only marks the fetch as
 * ended. All of this sits in a module of the engine context and not in the object, so the static
 * reads work before an object exists and after it is gone. An object has to exist before
 * Initialize or a fetch can reach the plug-in.
 */
#include "sdk/remote/FirebaseRemoteConfig.h"

#include <fmt/core.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/EngineContext.h"
#include "engine/native/NativePlugins.h"
#include "engine/native/RemoteConfigPlugin.h"
#include "engine/native/StandInTimers.h"

namespace zumbra::sdk {

namespace {

struct State {
    FirebaseRemoteConfig* instance = nullptr;
    FirebaseRemoteConfig::Values values;
    std::string source;
    // `initialized` records that Initialize was called, not that the plug-in answered. `ready` is
    // set together with `fetched`, but a failure sets `fetched` alone, so fetched without ready
    // means that no fetch has succeeded yet.
    bool initialized = false, ready = false, fetched = false;
    Event<> initializedSuccessful, initializedFail, fetchedSuccessful, forceFetchedSuccessful, fetchedFail;
};

State& S() {
    return EngineContext::Get().Module<State>();
}

}  // namespace

// Answers of the plug-in, by name, to the object while it lives.
class FirebaseRemoteConfig::Receiver final : public NativeObject {
public:
    explicit Receiver(FirebaseRemoteConfig* owner) : owner_(owner) {}
    // The receiver is shared and can outlive its owner; once the pointer is cleared, a late answer
    // returns at the top of Call.
    void Detach() { owner_ = nullptr; }
    std::string_view InterfaceName() const override { return "FirebaseRemoteConfig"; }
    void Call(std::string_view method, const std::vector<std::string>& arguments) override {
        if (!owner_) return;
        // Only the first argument is used. A missing one becomes the empty text, which
        // ConfigJsonReceiver treats as a failed fetch.
        const std::string argument = arguments.empty() ? std::string() : arguments.front();
        if (method == "OnInitializeSucceeded") owner_->OnInitializeSucceeded();
        else if (method == "ConfigInitialized") owner_->ConfigInitialized(argument);
        else if (method == "OnInitializeFailed") owner_->OnInitializeFailed();
        else if (method == "OnFetchFailed") owner_->OnFetchFailed();
        else if (method == "ConfigLoadFailed") owner_->ConfigLoadFailed(argument);
        else if (method == "OnFetchSucceeded") owner_->OnFetchSucceeded();
        else if (method == "OnForceFetchSucceeded") owner_->OnForceFetchSucceeded();
        else if (method == "ConfigJsonReceiver") owner_->ConfigJsonReceiver(argument);
        else fmt::print(stderr, "FirebaseRemoteConfig: unknown callback {}\n", method);
    }

private:
    FirebaseRemoteConfig* owner_;
};

FirebaseRemoteConfig::FirebaseRemoteConfig() : receiver_(std::make_shared<Receiver>(this)) {
    // The newest object takes the place of an earlier one.
    S().instance = this;
}

FirebaseRemoteConfig::~FirebaseRemoteConfig() {
    receiver_->Detach();
    // Cleared only if this object is still the instance, so that destroying a replaced object does
    // not unhook its successor.
    if (State* s = EngineContext::Get().FindModule<State>(); s && s->instance == this) s->instance = nullptr;
}

FirebaseRemoteConfig* FirebaseRemoteConfig::instance() { return S().instance; }

// A key stored with an empty value gives the same answer as an absent key.
std::string FirebaseRemoteConfig::GetValueForKey(std::string_view key) {
    const auto& values = S().values;
    auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

const FirebaseRemoteConfig::Values& FirebaseRemoteConfig::values() { return S().values; }
const std::string& FirebaseRemoteConfig::source() { return S().source; }

void FirebaseRemoteConfig::Initialize() {
    // Set even when there is no instance, in which case no request reaches the plug-in.
    S().initialized = true;
    if (auto* i = instance()) i->InitializeWith(kMinimumFetchInterval);
}

void FirebaseRemoteConfig::TestMode() {
    // Unlike Initialize, this leaves the `initialized` flag as it is.
    if (auto* i = instance()) i->InitializeWith(0);
}

void FirebaseRemoteConfig::InitializeWith(int minimumInterval) {
    if (RemoteConfigPlugin::Initialize(minimumInterval, receiver_)) return;
    // A device without the plug-in: reported as a failed fetch, on a later frame, so that what waits
    // for the first fetch still goes on.
    fmt::print(stderr, "FirebaseRemoteConfig: the remote-configuration plug-in is missing\n");
    // The timer holds the receiver weakly: if the object is destroyed before the timer fires, the
    // lock fails or Call finds no owner, and no failure is reported.
    std::weak_ptr<Receiver> weak = receiver_;
    StandInTimers::After(0, [weak] {
        if (auto r = weak.lock()) r->Call("OnInitializeFailed", {});
    });
}

void FirebaseRemoteConfig::FetchFirebaseRemoteConfig() {
    if (instance()) RemoteConfigPlugin::Fetch();
}

bool FirebaseRemoteConfig::FirebaseConfigInitialized() { return S().initialized; }
bool FirebaseRemoteConfig::FirebaseConfigReady() { return S().ready; }
bool FirebaseRemoteConfig::FirebaseConfigFetched() { return S().fetched; }

Event<>& FirebaseRemoteConfig::FirebaseRemoteConfigInitializedSuccessfulEvent() { return S().initializedSuccessful; }
Event<>& FirebaseRemoteConfig::FirebaseRemoteConfigInitializedFailEvent() { return S().initializedFail; }
Event<>& FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent() { return S().fetchedSuccessful; }
Event<>& FirebaseRemoteConfig::FirebaseRemoteConfigForceFetchedSuccessfulEvent() { return S().forceFetchedSuccessful; }
Event<>& FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent() { return S().fetchedFail; }

void FirebaseRemoteConfig::OnInitializeSucceeded() { S().initializedSuccessful.Raise(); }
// Raises the same event as OnInitializeSucceeded; the message is not used.
void FirebaseRemoteConfig::ConfigInitialized(const std::string&) { S().initializedSuccessful.Raise(); }
void FirebaseRemoteConfig::OnInitializeFailed() { Failed(); }
void FirebaseRemoteConfig::OnFetchFailed() { Failed(); }
void FirebaseRemoteConfig::ConfigLoadFailed(const std::string& message) {
    fmt::print(stderr, "FirebaseRemoteConfig: load failed: {}\n", message);
    Failed();
}

// Values, source and `ready` stay as they were, so a failure after an earlier success keeps the
// old parameters readable. `fetched` is set before the raise, so subscribers that ask already see
// the fetch as ended.
void FirebaseRemoteConfig::Failed() {
    State& s = S();
    s.fetched = true;
    s.fetchedFail.Raise();
}

// Replaces the whole set, so keys missing from the new one disappear. Both success callbacks run
// it before their raise, which lets subscribers read the new values straight away.
void FirebaseRemoteConfig::ReadPluginValues() {
    State& s = S();
    s.values = RemoteConfigPlugin::All();
    s.source = "plugin";
    s.ready = true;
    s.fetched = true;
}

void FirebaseRemoteConfig::OnFetchSucceeded() {
    ReadPluginValues();
    S().fetchedSuccessful.Raise();
}

void FirebaseRemoteConfig::OnForceFetchSucceeded() {
    ReadPluginValues();
    S().forceFetchedSuccessful.Raise();
}

void FirebaseRemoteConfig::ConfigJsonReceiver(const std::string& json) {
    // With the last argument false a syntax error yields a discarded value instead of an
    // exception, and the check below turns it into a failed fetch.
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (json.empty() || doc.is_discarded() || !doc.is_object()) {
        fmt::print(stderr, "FirebaseRemoteConfig: the fetched configuration is not a JSON object; values kept\n");
        Failed();
        return;
    }
    // Strings are taken with get because dump would keep their quotes: {"a":"x","b":5,"c":true}
    // becomes a -> x, b -> 5, c -> true.
    Values values;
    for (auto it = doc.begin(); it != doc.end(); ++it)
        values.emplace(it.key(), it.value().is_string() ? it.value().get<std::string>() : it.value().dump());
    State& s = S();
    s.values = std::move(values);
    s.source = "json";
    s.ready = true;
    s.fetched = true;
    s.fetchedSuccessful.Raise();
}

void FirebaseRemoteConfig::SetFetchedValues(Values values) {
    State& s = S();
    s.values = std::move(values);
    s.source = "test";
    s.ready = true;
    s.fetched = true;
    s.fetchedSuccessful.Raise();
}

void FirebaseRemoteConfig::SetFetchedValue(std::string_view key, std::string_view value) {
    // Works on a copy of the current map and publishes it as a full set, so the other keys
    // survive, the source becomes "test" and each call raises the success event.
    Values values = S().values;
    values[std::string(key)] = std::string(value);
    SetFetchedValues(std::move(values));
}

}  // namespace zumbra::sdk
