/*
 * Sets up consent tests around a running engine and framework core, with settings in a member
 * store, views that answer from a script and saves that are merely counted. SetUp clears the
 * static script and counters, starts the run and then attaches the log capture. A test builds a
 * JSON tree with the node helpers, passes it to StartCore and drives coroutines frame by frame
 * through Await. Teardown detaches the log first, then ends the core and then the engine.
 */
#pragma once
// What the consent tests share: a running engine, an in-memory settings store, the framework core
// with a given configuration, captured log lines, scripted views and a counting status store.
#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/EngineContext.h"
#include "engine/device/DeviceLocale.h"
#include "engine/device/SystemBrowser.h"
#include "engine/native/AdvertisingIdentifierQuery.h"
#include "engine/native/NativeBridge.h"
#include "engine/native/PrivacyPopupPlugin.h"
#include "engine/storage/SettingsStore.h"
#include "framework/core/Config.h"
#include "framework/core/Core.h"
#include "framework/core/Log.h"
#include "framework/core/LoggerOutput.h"
#include "framework/core/PropertyTree.h"
#include "framework/core/ServiceRegistry.h"
#include "privacy/ConsentClassRegistry.h"
#include "privacy/ConsentService.h"
#include "privacy/IConsentView.h"
#include "privacy/PrivacyModule.h"
#include "privacy/SettingsConsentStatusData.h"
#include "privacy/SystemLocaleProvider.h"

namespace vornix::testing {

using Json = nlohmann::ordered_json;

// One captured log call; the text is an owned copy, so it can be compared long after the call.
struct Line {
    Severity severity;
    std::string message;
};

// Every line the framework logger writes while it lives.
class LogLines {
public:
    // One instance at a time: the sink finds its target through the single Active() pointer, so a
    // second living instance would take over the lines of the first.
    LogLines() {
        // The initialiser of a function-local static runs once per process, so the type name is
        // registered a single time although each test makes a new LogLines.
        static const bool registered = [] {
            LoggerOutputRegistry::Register("test.PrivacyCapture", [] { return std::make_shared<Sink>(); });
            return true;
        }();
        (void)registered;
        // Set before the config is added, so the first line that reaches a sink already has
        // somewhere to go.
        Active() = this;
        auto config = std::make_shared<OutputConfig>();
        config->outputProviderType = "test.PrivacyCapture";
        config->typeName = "test.PrivacyCaptureConfig";
        // Kept as a member because the destructor must hand the same config object to
        // RemoveConfig.
        config_ = config;
        Log::AddConfig(config_);
    }
    ~LogLines() {
        // The config goes first and the pointer second. A sink called after that finds null and
        // drops the line instead of writing into a destroyed object.
        Log::RemoveConfig(config_);
        Active() = nullptr;
    }
    std::vector<Line> lines() const {
        // Returns a copy made under the lock, so the counting methods walk a snapshot while
        // further lines may still be logged.
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Compares the whole message; CountContaining is the one for a fragment.
    int Count(const std::string& message) const {
        auto all = lines();
        return int(
            std::count_if(all.begin(), all.end(), [&](const Line& l) { return l.message == message; }));
    }
    int Count(Severity severity, const std::string& message) const {
        auto all = lines();
        return int(std::count_if(all.begin(), all.end(), [&](const Line& l) {
            return l.severity == severity && l.message == message;
        }));
    }
    int CountContaining(const std::string& part) const {
        auto all = lines();
        return int(std::count_if(all.begin(), all.end(),
                                 [&](const Line& l) { return l.message.find(part) != std::string::npos; }));
    }
    int CountSeverity(Severity severity) const {
        auto all = lines();
        return int(
            std::count_if(all.begin(), all.end(), [&](const Line& l) { return l.severity == severity; }));
    }

private:
    // Holds no state, since the registered factory makes it without knowing any LogLines. Each
    // call looks up the active one and appends under that instance's mutex.
    struct Sink : ILoggerOutput {
        void Log(std::string_view message, std::uint32_t, Severity severity,
                 const zumbra::SceneObject*) override {
            if (LogLines* l = Active()) {
                std::lock_guard lock(l->mutex_);
                l->lines_.push_back({severity, std::string(message)});
            }
        }
        using ILoggerOutput::Log;
    };
    // Returns the pointer by reference, so the constructor and destructor can assign through the
    // call.
    static LogLines*& Active() {
        static LogLines* active = nullptr;
        return active;
    }
    OutputConfigPtr config_;
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

// The settings store that counts its saves.
class CountingStatusData : public SettingsConsentStatusData {
public:
    static constexpr const char* kTypeName = "test.CountingStatusData";
    // Static, because a registered factory makes the store and the test may hold no instance.
    // SetUp zeroes it.
    static inline int saves = 0;
    // Replaces the save with a count and reports success; the rest of the behaviour is inherited.
    zumbra::Task<bool> SaveConsentStatuses() override {
        ++saves;
        co_return true;
    }
};

// A view whose answer the test decides; every showing is recorded.
class ScriptedView : public IConsentView {
public:
    // The view's registered name and the states it was asked about, so a test can tell several
    // views and their order apart.
    struct Showing {
        std::string view;
        std::vector<ConsentState> states;
    };
    // The script is static because views are made by factories, out of the test's reach. It
    // outlives a test, so SetUp must call ResetScript.
    static inline std::vector<Showing> showings;
    static inline int made = 0;
    // By default: every state Denied. A test may answer otherwise, or throw.
    static inline std::function<ConsentViewResult(const std::string& view, const std::vector<ConsentState>&)>
        answer;
    static inline ConsentType supported = ConsentType::All;

    // Counts constructions apart from showings, which lets a test see whether a view was made
    // again or reused.
    explicit ScriptedView(std::string name) : name_(std::move(name)) { ++made; }
    // The factory captures the name by value, so it stays valid after Register returns and each
    // view reports the name it was made under.
    static void Register(const std::string& name) {
        ConsentClassRegistry::RegisterView(name, [name] { return std::make_shared<ScriptedView>(name); });
    }
    static void ResetScript() {
        showings.clear();
        made = 0;
        answer = nullptr;
        supported = ConsentType::All;
    }

    ConsentType SupportedConsentTypes() const override { return supported; }
    // The states come by value, so the coroutine keeps its own copy across the wait.
    zumbra::Task<ConsentViewResult> Show(std::vector<ConsentState> states) override {
        // Recorded before the wait, so a test can see the showing while the answer is still
        // pending.
        showings.push_back({name_, states});
        co_await zumbra::NextFrame{};  // a view answers later, as a screen does
        // Read after the wait, so a test may still set or change the answer once the view is up.
        if (answer) co_return answer(name_, states);
        std::vector<ConsentState> denied;
        // Answers for exactly the types that were asked, in the same order.
        for (auto& s : states) denied.push_back({s.ConsentType, ConsentStatus::Denied});
        co_return ConsentViewResult(std::move(denied));
    }

private:
    std::string name_;
};

struct ViewConfig {
    int consentType;
    std::string view;
    bool automatic = true;
};

// The ordered JSON type keeps keys as written here, and the view list keeps the order of the
// argument. The default store is the name SetUp registers for CountingStatusData.
inline Json ConsentNode(const std::vector<ViewConfig>& views,
                        const std::string& store = CountingStatusData::kTypeName,
                        const std::string& management = "") {
    Json list = Json::array();
    for (const auto& v : views)
        list.push_back({{"consentType", v.consentType},
                        {"consentViewTypeName", v.view},
                        {"askForConsentAutomatically", v.automatic}});
    return Json{{"consentTypeViewConfigurations", list},
                {"consentManagementViewTypeName", management},
                {"consentStatusDataTypeName", store},
                {"maskAdvertisingIdentifierValueWhenNotRequired", true}};
}

// The game's own configuration: the privacy popup for the four types, the advertising-identifier view.
inline Json GameConsentNode(const std::string& store = CountingStatusData::kTypeName) {
    // In bits, 23 is 16 + 4 + 2 + 1, the four types of the popup, and 8 is the bit it leaves out,
    // so the two entries do not overlap.
    return ConsentNode({{23, "vornix.PrivacyPolicyView"}, {8, "vornix.AdvertisingIdentifierConsentView"}},
                       store);
}

// Has localized addresses for de and fr. StartRun sets the locale to en-US, which matches neither,
// so a test of the localized ones has to override the locale itself.
inline Json PopupNode() {
    return Json::parse(R"({
        "termsOfServiceUrl": "https://zumbra.example/terms",
        "privacyPolicyUrl": "https://zumbra.example/privacy",
        "localizedUrls": [
            {"isoLanguageCode": "de", "privacyPolicyUrl": "https://zumbra.example/de/datenschutz",
             "termsOfServiceUrl": "https://zumbra.example/de/agb"},
            {"isoLanguageCode": "fr", "privacyPolicyUrl": "https://zumbra.example/fr/confidentialite",
             "termsOfServiceUrl": "https://zumbra.example/fr/conditions"}
        ],
        "pauseAppWhenDisplayingPopup": true
    })");
}

class ConsentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry is shared by the tests of the process, so it is emptied before the counting
        // store is registered and again in TearDown.
        ConsentClassRegistry::Reset();
        ConsentClassRegistry::RegisterStatusData(CountingStatusData::kTypeName,
                                                 [] { return std::make_shared<CountingStatusData>(); });
        CountingStatusData::saves = 0;
        ScriptedView::ResetScript();
        zumbra::SystemBrowser::ClearOpened();
        StartRun();
        // Made last, so lines logged while the run starts are not in the counts.
        log = std::make_unique<LogLines>();
    }

    void TearDown() override {
        // Detached first, so the capture is gone before the shutdown begins.
        log.reset();
        Core::Deinitialize();  // the services end before the engine they run on
        engine.reset();
        ConsentClassRegistry::Reset();
    }

    // What the app sets up as it starts, in the current engine context: the store, the device's
    // locale, an engine with the plug-ins' message path, the privacy services.
    void StartRun() {
        // The same member store is handed over at each call, so a test that starts a second run
        // meets the settings the first one left.
        zumbra::Prefs::Set(&store);
        // A fixed locale keeps the language of the host machine out of the results.
        zumbra::DeviceLocale::SetOverride("en-US");
        SystemLocaleProvider::Initialize();
        engine = std::make_unique<zumbra::Engine>();
        zumbra::NativeBridge::Attach(*engine);
        RegisterPrivacyServices();
    }

    // The same tree goes in for both arguments.
    static void LoadConfig(const Json& config) { Core::Config().SetTrees(config, config); }

    // Loads the configuration and starts the framework core, which creates the consent service.
    std::shared_ptr<IConsentService> StartCore(const Json& config) {
        // Has to come before Initialize, because the consent service is created in there and would
        // otherwise meet an empty or earlier configuration.
        LoadConfig(config);
        Core::Initialize();
        return Core::GetService<IConsentService>();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame(1.0f / 60.0f);
    }

    // Runs the awaitable as a routine, frame by frame, and hands back its result (or its exception).
    template <class T>
    T Await(zumbra::Task<T> task, int maxFrames = 600) {
        // Shared between Await and the routine: if Await gives up after maxFrames, the routine may
        // still sit in the scheduler, and its slots must stay valid.
        auto result = std::make_shared<std::optional<T>>();
        auto error = std::make_shared<std::exception_ptr>();
        // Captures nothing and takes parameters instead. Parameters are moved into the coroutine's
        // frame, while captures would die with the lambda object when Await returns.
        auto wrapper = [](zumbra::Task<T> t, std::shared_ptr<std::optional<T>> r,
                          std::shared_ptr<std::exception_ptr> e) -> zumbra::Task<void> {
            // Catches here so that the exception can be rethrown in the test's own call rather
            // than end inside the scheduler.
            try {
                r->emplace(co_await t);
            } catch (...) {
                *e = std::current_exception();
            }
        };
        engine->scheduler().Start(wrapper(std::move(task), result, error));
        // Checks before each frame, so a task that finishes in Start costs no frame. The default
        // of 600 frames at 1/60 s is ten seconds of engine time.
        for (int i = 0; i < maxFrames && !*result && !*error; ++i) Frames(1);
        if (*error) std::rethrow_exception(*error);
        if (!*result) throw std::runtime_error("the awaitable did not finish");
        return std::move(**result);
    }

    void Await(zumbra::Task<void> task, int maxFrames = 600) {
        // With no value to hand back, a shared flag marks the end; the sharing has the same reason
        // as in the overload above.
        auto done = std::make_shared<bool>(false);
        auto wrapper = [](zumbra::Task<void> t, std::shared_ptr<bool> d) -> zumbra::Task<void> {
            co_await t;
            *d = true;
        };
        engine->scheduler().Start(wrapper(std::move(task), done));
        for (int i = 0; i < maxFrames && !*done; ++i) Frames(1);
        if (!*done) throw std::runtime_error("the awaitable did not finish");
    }

    // Every ConsentStatusChanged the service raises from now on.
    std::vector<ConsentState>& Record(IConsentService& service) {
        // Each call adds a further subscription, so calling Record twice on one service would list
        // each change twice. The returned reference is the member itself and keeps growing.
        service.ConsentStatusChanged.Subscribe([this](ConsentType type, ConsentStatus status) {
            changes.push_back({type, status});
        });
        return changes;
    }

    // Gives -1 when the key is absent; HasStored asks for the key itself.
    int Stored(ConsentType type) const { return store.GetInt(SettingsConsentStatusData::Key(type), -1); }
    bool HasStored(ConsentType type) const { return store.HasKey(SettingsConsentStatusData::Key(type)); }

    // Members are destroyed in reverse order, so the store and the context outlive the engine and
    // the log that are declared after them.
    zumbra::SettingsStore store;
    zumbra::EngineContext context;  // the run's: core, services, plug-ins and device of this test's own
    std::unique_ptr<zumbra::Engine> engine;
    std::unique_ptr<LogLines> log;
    std::vector<ConsentState> changes;
};

// Builds an expected list in the given order, for comparison with recorded changes or showings.
inline std::vector<ConsentState> States(std::initializer_list<std::pair<ConsentType, ConsentStatus>> list) {
    std::vector<ConsentState> out;
    for (auto& [t, s] : list) out.push_back({t, s});
    return out;
}

}  // namespace vornix::testing

namespace vornix {
// These overloads must stay in the namespace of the types, where GoogleTest finds them by
// argument-dependent lookup, so a failed check prints names instead of raw bytes.
inline void PrintTo(ConsentType t, std::ostream* os) {
    *os << ToString(t);
}
inline void PrintTo(ConsentStatus s, std::ostream* os) {
    *os << ToString(s);
}
inline void PrintTo(const ConsentState& s, std::ostream* os) {
    *os << ToString(s.ConsentType) << ":" << ToString(s.ConsentStatus);
}
}  // namespace vornix
