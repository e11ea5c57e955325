#pragma once
#include <cstdint>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/EngineContext.h"

namespace zumbra {
class DataFolderLock;
class Engine;
class SettingsStore;
}  // namespace zumbra

namespace zumbra::sdk {
class ConsentAudit;
class OrvSDK;
}  // namespace zumbra::sdk

namespace zumbra::app {

struct SessionOptions;
class CrossPromoPresence;

// Everything one run of the app owns, made in order — the engine context (clock, random generator,
// device locale), the stored settings, the native plug-ins, the engine, the framework core with the
// privacy services — and ended in reverse. The static calls of every layer (Prefs::Get(),
// Random::Range, Core::GetService<T>(), ...) read this run's state while it lives, so the next run
// starts fresh. Bad options throw std::runtime_error with a message naming the problem.
class AppContext {
public:
    explicit AppContext(const SessionOptions& options);
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    EngineContext& context() { return context_; }
    SettingsStore& store() { return *store_; }
    Engine& engine() { return *engine_; }
    // The download bar and the banner of a run pointed at a publisher server; null without one.
    CrossPromoPresence* crossPromoPresence() { return presence_.get(); }
    bool persistent() const { return persistent_; }
    // The services SDK, started after the framework (none only while the context is being made).
    sdk::OrvSDK* sdk() { return sdk_.get(); }
    sdk::ConsentAudit* audit() { return audit_.get(); }

    // The publisher server the session points the cross-promotion and remote assets at (an http or
    // https address); none when it has none.
    static bool IsPublisherUrl(const std::string& url);

private:
    // Held until after the context has flushed and closed the store.
    std::unique_ptr<DataFolderLock> lock_;
    EngineContext context_;  // first in, last out: the state of every module lives in it
    SettingsStore* store_ = nullptr;  // kept by context_
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<sdk::ConsentAudit> audit_;
    std::unique_ptr<sdk::OrvSDK> sdk_;  // ends before the framework it asks for consent
    std::uint64_t pauseToken_ = 0, resumeToken_ = 0;
    bool persistent_ = false;
    std::uint64_t pointAtPublisherToken_ = 0;
    std::unique_ptr<CrossPromoPresence> presence_;
    // The remote-asset cache of a run kept in memory: a folder of its own, removed at its end.
    std::filesystem::path scratchCache_;
};

}  // namespace zumbra::app
