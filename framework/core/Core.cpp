/*
 * Runs the life of the framework's services within one engine context. Start-up loads the
 * configuration, and a start then creates the configured services, sorts them by dependency and
 * initialises them one after another. A service may answer at once or later; an accepted answer
 * sets its entry's state and drives the pump on until the order is used up or a failure ends the
 * start. Flags, entries and the generation counter live in one State, and the counter changes when
 * a run begins, fails or is deinitialised, so late answers are ignored. Deinitialising goes
 * through the services in reverse.
 */
#include "framework/core/Core.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/core/EngineContext.h"
#include "framework/core/ApplicationPaths.h"
#include "framework/core/Config.h"
#include "framework/core/ConfigTools.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Log.h"
#include "framework/core/ServiceRegistry.h"
#include "framework/core/ServicesFacadeConfigNode.h"
#include "framework/core/ThreadUtility.h"

namespace vornix {

namespace {

// An entry goes from Pending to Running to an end state, or straight to Failed when it cannot be
// created, ordered or given what it requires.
enum class EntryState { Pending, Running, Succeeded, Failed };

struct Entry {
    ServiceDeclaration declaration;
    std::shared_ptr<IService> service;
    EntryState state = EntryState::Pending;
    std::vector<std::size_t> required;  // indices of entries this one needs
    std::vector<std::size_t> after;     // indices initialised first when present
};

struct State {
    vornix::Config config;
    // Comes after config, which it refers to, and is therefore destroyed first.
    vornix::ConfigTools tools{config};
    zumbra::Event<> willInitialize, initializationSucceeded, initializationFailed, willDeinitialize,
        deinitialized;

    bool initializing = false;
    bool initialized = false;
    bool deinitializing = false;
    bool shuttingDown = false;
    // Set while Pump loops, so an answer given inside Initialize does not start a second loop.
    bool pumping = false;
    // Identifies the current run; an answer carrying an older number is dropped in OnServiceDone.
    std::uint64_t generation = 0;

    std::vector<std::string> ignoredFailures;
    std::vector<Entry> entries;
    std::vector<std::size_t> order;
    std::size_t cursor = 0;
    std::vector<std::shared_ptr<IService>> initializedServices;

    // Services are let go while the core is still reachable: their destructors may unsubscribe from
    // its events.
    ~State() {
        initializedServices.clear();
        entries.clear();
    }
};

// The core of one engine context: a new context (a new session, a test) starts a new core.
State& S() {
    return zumbra::EngineContext::Get().Module<State>();
}

std::string JoinNames(const std::vector<std::size_t>& indices) {
    std::string text;
    for (auto i : indices) {
        if (!text.empty()) text += ", ";
        text += S().entries[i].declaration.typeName;
    }
    return text;
}

// Creates the service named typeName, checking it is found under expectedInterface (if given).
void AddService(const std::string& typeName, std::string_view expectedInterface) {
    auto& s = S();
    for (const auto& e : s.entries) {
        // A service can be both configured and marked createAutomatically; the first mention wins.
        if (e.declaration.typeName == typeName) return;
    }
    auto declaration = ServiceRegistry::Find(typeName);
    if (!declaration) {
        Log::ErrorFormat(
            "The reflected type {0} was not found in Assembly. This might have happened because of namespace "
            "change. "
            "Please verify your 'Services Facade Config'",
            typeName);
        return;
    }
    if (!expectedInterface.empty() && declaration->identifyingTypeName != expectedInterface) {
        Log::ErrorFormat("'{0}' is not an implementation of '{1}'. Invalid 'Services Facade Config'.",
                         typeName, expectedInterface);
        return;
    }
    Entry entry;
    entry.declaration = *declaration;
    try {
        if (declaration->factory) entry.service = declaration->factory();
    } catch (const std::exception& e) {
        Log::ErrorFormat("[Core] Creating service {0} failed: {1}", typeName, e.what());
    }
    // The entry is kept although it has no service, so dependants can find it and Pump applies its
    // failure policy; Pump never calls a Failed entry's service.
    if (!entry.service) {
        Log::ErrorFormat("[Core] Service {0} could not be created.", typeName);
        entry.state = EntryState::Failed;
    }
    s.entries.push_back(std::move(entry));
}

std::optional<std::size_t> FindEntry(std::string_view name) {
    const auto& entries = S().entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].declaration.Answers(name)) return i;
    }
    return std::nullopt;
}

bool IsIgnored(const ServiceDeclaration& d) {
    const auto& ignored = S().ignoredFailures;
    return std::any_of(ignored.begin(), ignored.end(),
                       [&](const std::string& name) { return d.Answers(name); });
}

void Succeed();
void FailCore();

// A service failed; false when that fails the whole start.
bool OnServiceFailed(Entry& entry) {
    entry.state = EntryState::Failed;
    Log::ErrorFormat("[Core] Service {0} failed to initialise.", entry.declaration.typeName);
    if (entry.declaration.failCoreInitializationOnServiceInitializationFail &&
        !IsIgnored(entry.declaration)) {
        // Clears the entries, so the entry reference is dead afterwards and the caller must leave
        // its loop at once.
        FailCore();
        return false;
    }
    return true;
}

// Orders the entries so each comes after what it needs; entries caught in a cycle fail.
void BuildOrder() {
    auto& s = S();
    const std::size_t n = s.entries.size();
    // Names become indices into entries here, so entries must not be added, removed or moved until
    // the run ends.
    for (std::size_t i = 0; i < n; ++i) {
        auto& e = s.entries[i];
        for (const auto& name : e.declaration.requiredServices) {
            auto j = FindEntry(name);
            // A service that requires itself is treated like one whose requirement is absent.
            if (!j || *j == i) {
                Log::ErrorFormat("[Core] Service {0} requires {1}, which is not configured.",
                                 e.declaration.typeName, name);
                e.state = EntryState::Failed;
            } else {
                e.required.push_back(*j);
            }
        }
        for (const auto& name : e.declaration.initializeAfterServices) {
            // An absent service is simply skipped here, since this list sets order without
            // demanding presence.
            if (auto j = FindEntry(name); j && *j != i) e.after.push_back(*j);
        }
    }
    // Depth-first, keeping creation order among independent services.
    std::vector<int> mark(n, 0);  // 0 new, 1 visiting, 2 done
    std::vector<std::size_t> cycle;
    // Returns false when it meets an entry still being visited. With A requiring B and B requiring
    // A, visit(A) calls visit(B), which finds A marked 1; both return false, order becomes B, A
    // and both fail.
    std::function<bool(std::size_t)> visit = [&](std::size_t i) {
        if (mark[i] == 2) return true;
        if (mark[i] == 1) return false;
        mark[i] = 1;
        bool ok = true;
        // visit(j) stands before && ok so that every dependency is visited and ordered even after
        // one has failed.
        for (auto j : s.entries[i].required) ok = visit(j) && ok;
        for (auto j : s.entries[i].after) ok = visit(j) && ok;
        mark[i] = 2;
        if (!ok) cycle.push_back(i);
        // Entries in a cycle are ordered too, so Pump reaches them and applies their failure
        // policy.
        s.order.push_back(i);
        return ok;
    };
    for (std::size_t i = 0; i < n; ++i) visit(i);
    if (!cycle.empty()) {
        Log::ErrorFormat("[Core] Services {0} depend on each other and cannot be initialised.",
                         JoinNames(cycle));
        for (auto i : cycle) s.entries[i].state = EntryState::Failed;
    }
}

void OnServiceDone(std::uint64_t generation, std::size_t index, bool succeeded);

// Initialises the next services in order until one answers later or the start ends.
void Pump() {
    auto& s = S();
    if (s.pumping) return;
    s.pumping = true;
    while (s.initializing && s.cursor < s.order.size()) {
        const std::size_t index = s.order[s.cursor];
        auto& entry = s.entries[index];
        // Still waiting for this service; its answer will call Pump again.
        if (entry.state == EntryState::Running) break;
        if (entry.state == EntryState::Succeeded) {
            ++s.cursor;
            continue;
        }
        if (entry.state == EntryState::Failed) {
            ++s.cursor;
            if (!OnServiceFailed(entry)) break;
            continue;
        }
        std::vector<std::size_t> missing;
        for (auto j : entry.required) {
            // Requirements come earlier in order, so any that has not succeeded by now has failed.
            if (s.entries[j].state != EntryState::Succeeded) missing.push_back(j);
        }
        if (!missing.empty()) {
            Log::ErrorFormat("[Core] Service {0} was not initialised because {1} did not initialise.",
                             entry.declaration.typeName, JoinNames(missing));
            // The cursor stays put: the next pass finds Failed and handles it there, in one place
            // for all failures.
            entry.state = EntryState::Failed;
            continue;
        }
        entry.state = EntryState::Running;
        const auto generation = s.generation;
        // Own reference, which keeps the service alive if its Initialize causes the entries to be
        // cleared.
        auto service = entry.service;
        try {
            // Shared by copies of the callback, so only the first answer counts.
            auto called = std::make_shared<bool>(false);
            service->Initialize([generation, index, called](bool ok) {
                if (*called) return;
                *called = true;
                OnServiceDone(generation, index, ok);
            });
        } catch (const std::exception& e) {
            Log::ErrorFormat("[Core] Service {0} threw while initialising: {1}", entry.declaration.typeName,
                             e.what());
            // The generation is compared first because entries may be empty by now. A service that
            // answered before throwing keeps that answer.
            if (s.generation == generation && s.entries[index].state == EntryState::Running) {
                s.entries[index].state = EntryState::Failed;
            }
        }
    }
    // Released before Succeed, so a listener that restarts the core from its event can pump again.
    s.pumping = false;
    if (s.initializing && s.cursor >= s.order.size()) Succeed();
}

void OnServiceDone(std::uint64_t generation, std::size_t index, bool succeeded) {
    auto& s = S();
    if (generation != s.generation || !s.initializing || index >= s.entries.size()) return;
    auto& entry = s.entries[index];
    if (entry.state != EntryState::Running) return;
    if (succeeded) {
        entry.state = EntryState::Succeeded;
        // Recorded in order of success, which DeinitializeServices and RequestBack walk backwards.
        s.initializedServices.push_back(entry.service);
    } else {
        entry.state = EntryState::Failed;  // reported when the pump reaches it
    }
    // Within a synchronous answer this returns at once and the running loop carries on.
    Pump();
}

void DeinitializeServices() {
    auto& s = S();
    // Moved out first, so code called from Deinitialize sees no initialised services and cannot
    // deinitialise them twice.
    auto services = std::move(s.initializedServices);
    s.initializedServices.clear();
    for (auto it = services.rbegin(); it != services.rend(); ++it) {
        try {
            (*it)->Deinitialize();
        } catch (const std::exception& e) {
            Log::ErrorFormat("[Core] A service threw while deinitialising: {0}", e.what());
        }
    }
    s.entries.clear();
    s.order.clear();
    s.cursor = 0;
}

void Succeed() {
    auto& s = S();
    s.initializing = false;
    s.initialized = true;
    Log::Info("[Core] Initialization succeeded");
    s.initializationSucceeded.Raise();
}

void FailCore() {
    auto& s = S();
    s.initializing = false;
    // Bumped so that an answer arriving later, even during a new start, is ignored.
    ++s.generation;
    DeinitializeServices();
    Log::Error("[Core] Initialization failed");
    s.initializationFailed.Raise();
}

}  // namespace

vornix::Config& Core::Config() {
    return S().config;
}
vornix::ConfigTools& Core::ConfigTools() {
    return S().tools;
}

bool Core::StartUp(bool preferStreamingAssets) {
    ThreadUtility::SetMainThreadId();
    ApplicationPaths::CacheRuntimeValues();
    try {
        // Must run before the facade node is read, which would otherwise hold only defaults.
        ConfigTools().LoadFromDisk(preferStreamingAssets);
    } catch (const ConfigCorruptedError& e) {
        Log::ErrorFormat("[Core] The framework cannot start: {0}", e.what());
        return false;
    }
    auto facade =
        Config().GetDeserializedPropertyTree<ServicesFacadeConfigNode>(ServicesFacadeConfigNode::kKey);
    if (facade->initializeCoreAutomatically) Initialize();
    return true;
}

void Core::Initialize() {
    auto& s = S();
    if (s.initializing || s.initialized || s.deinitializing) {
        Exceptions::Throw(std::logic_error("Core is already initialised or busy; Initialize() was ignored."));
        return;
    }
    s.shuttingDown = false;
    s.initializing = true;
    ++s.generation;
    s.willInitialize.Raise();
    if (!s.initializing) return;  // a listener deinitialised us

    // Read after WillInitialize, so configuration changes made by its listeners count.
    auto facade =
        Config().GetDeserializedPropertyTree<ServicesFacadeConfigNode>(ServicesFacadeConfigNode::kKey);
    s.ignoredFailures = facade->ignoredInitializationFailureTypes;
    s.entries.clear();
    s.order.clear();
    s.cursor = 0;
    // Creation order matters: BuildOrder keeps it among independent services, so the remote config
    // handler goes first, then the slots, then the automatic ones.
    if (!facade->remoteConfigHandlerTypeName.empty()) {
        AddService(facade->remoteConfigHandlerTypeName,
                   ServicesFacadeConfigNode::kRemoteConfigHandlerInterface);
    }
    for (const auto& [typeName, expected] : facade->servicesConfig.Slots()) {
        if (!typeName.empty()) AddService(typeName, expected);
    }
    for (const auto& declaration : ServiceRegistry::All()) {
        if (declaration.createAutomatically) AddService(declaration.typeName, {});
    }
    BuildOrder();
    Pump();
}

void Core::Deinitialize() {
    auto& s = S();
    if ((!s.initialized && !s.initializing) || s.deinitializing) return;
    s.deinitializing = true;
    // Raised while the flags and the services are still in place, so listeners can use them one
    // last time.
    s.willDeinitialize.Raise();
    ++s.generation;
    s.initializing = false;
    s.initialized = false;
    DeinitializeServices();
    // Cleared before the event, so a listener may call Initialize again.
    s.deinitializing = false;
    s.deinitialized.Raise();
}

void Core::ShutDown() {
    // Stays set until the next Initialize, even when there is nothing to deinitialise.
    S().shuttingDown = true;
    Deinitialize();
}

bool Core::RequestBack() {
    // Works on a copy, so a handler may deinitialise the core during the loop. The service
    // initialised last is asked first, and the first to accept ends the search.
    auto services = InitializedServices();
    for (auto it = services.rbegin(); it != services.rend(); ++it) {
        if (auto* handler = dynamic_cast<IBackRequestHandler*>(it->get());
            handler && handler->OnBackRequested()) {
            return true;
        }
    }
    return false;
}

bool Core::IsInitialized() {
    return S().initialized;
}
bool Core::IsInitializing() {
    return S().initializing;
}
bool Core::IsDeinitializing() {
    return S().deinitializing;
}
bool Core::IsShuttingDown() {
    return S().shuttingDown;
}

zumbra::Event<>& Core::WillInitialize() {
    return S().willInitialize;
}
zumbra::Event<>& Core::InitializationSucceeded() {
    return S().initializationSucceeded;
}
zumbra::Event<>& Core::InitializationFailed() {
    return S().initializationFailed;
}
zumbra::Event<>& Core::WillDeinitialize() {
    return S().willDeinitialize;
}
zumbra::Event<>& Core::Deinitialized() {
    return S().deinitialized;
}

std::vector<std::shared_ptr<IService>> Core::InitializedServices() {
    return S().initializedServices;
}

}  // namespace vornix
