/*
 * Runs one game session on top of an application context, from checked options to the final save.
 * Start optionally waits for the SDK, loads a world and steps frames until the game manager is
 * ready or the load fails. Stepping goes through FrameWithDt, which also watches the service
 * time-out and moves a fixed clock. Load failures arrive through an engine event that records a
 * message and a count for Start to compare. The static preference functions turn a JSON file into
 * typed entries and write them to a store.
 */
#include "apps/zumbra/GameSession.h"

#include <fmt/core.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/storage/SettingsStore.h"
#include "engine/world/WorldLoader.h"
#include "game/main/GameBehaviours.h"
#include "game/main/GameManager.h"
#include "game/core/WorldSettings.h"
#include "engine/native/PrivacyPopupPlugin.h"
#include "framework/core/Core.h"
#include "privacy/IConsentService.h"
#include "sdk/startup/OrvSDK.h"

namespace zumbra::app {

using nlohmann::json;

std::vector<SettingsStore::Entry> GameSession::ReadPrefsJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error(fmt::format("cannot read prefs file {}", file.string()));
    // Parsing without exceptions yields a discarded value on bad syntax, so broken text and a
    // document that is no object share one message naming the file.
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        throw std::runtime_error(fmt::format("prefs file {} must be a JSON object of key → value", file.string()));
    std::vector<SettingsStore::Entry> entries;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const json& v = it.value();
        auto bad = [&](const char* why) {
            return std::runtime_error(fmt::format("prefs file {}: \"{}\" {}", file.string(), it.key(), why));
        };
        // Ranges are checked in the type that is stored: a wider value would wrap or turn infinite.
        if (v.is_number_unsigned()) {
            // Non-negative integers are parsed as unsigned and must be caught here, because the
            // integer test below accepts them too. 2147483647 passes and 2147483648 is refused.
            if (v.get<std::uint64_t>() > std::uint64_t(INT32_MAX)) throw bad("does not fit an int");
            entries.push_back({it.key(), int(v.get<std::uint64_t>())});
        } else if (v.is_number_integer()) {
            const auto n = v.get<std::int64_t>();
            if (n < INT32_MIN || n > INT32_MAX) throw bad("does not fit an int");
            entries.push_back({it.key(), int(n)});
        } else if (v.is_number_float()) {
            const double d = v.get<double>();
            // 1e39 is finite as a double but beyond the largest float, about 3.4e38, so it is
            // refused. A whole number written as 3.0 lands here and is stored as a float, while 3
            // is stored as an int.
            if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
                throw bad("does not fit a float");
            entries.push_back({it.key(), float(d)});
        } else if (v.is_string()) {
            entries.push_back({it.key(), v.get<std::string>()});
        } else {
            throw bad("must be an integer, a number or a text");
        }
    }
    return entries;
}

// Keys that are not among the entries are left alone, and nothing is flushed here.
void GameSession::ApplyPrefs(SettingsStore& store, const std::vector<SettingsStore::Entry>& entries) {
    for (const auto& e : entries) {
        if (const int* i = std::get_if<int>(&e.value))
            store.SetInt(e.key, *i);
        else if (const float* f = std::get_if<float>(&e.value))
            store.SetFloat(e.key, *f);
        else
            store.SetString(e.key, std::get<std::string>(e.value));
    }
}

void GameSession::LoadPrefsJson(SettingsStore& store, const std::filesystem::path& file) {
    // The whole file is read and checked before the first write, so one bad value throws with the
    // store untouched.
    ApplyPrefs(store, ReadPrefsJson(file));
}

namespace {

// Why `name` cannot be loaded as a world; empty when it can.
std::string WorldProblem(const std::string& name) {
    // Tested before a path is built from the name, so separators or ".." cannot lead the lookup
    // elsewhere.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos)
        return fmt::format("bad world name \"{}\"", name);
    if (!std::filesystem::exists(WorldLoader::WorldPath(name)))
        return fmt::format("no world \"{}\" (looked for {})", name, WorldLoader::WorldPath(name).string());
    return {};
}

// The options, once the world they name is known to exist: refused before anything is opened.
const SessionOptions& Checked(const SessionOptions& options) {
    if (options.world)
        if (std::string problem = WorldProblem(*options.world); !problem.empty()) throw std::runtime_error(problem);
    return options;
}

}  // namespace

// The context is built from the stored options, so options_ has to be declared before app_.
GameSession::GameSession(const SessionOptions& options)
    : options_(Checked(options)), app_(std::make_unique<AppContext>(options_)) {
    game::RegisterGameBehaviours();
    // For the session's whole life: a world may fail to load long after the start.
    loadFailedToken_ = app_->engine().onSceneLoadFailed.Subscribe([this](const std::string& name, const std::string& why) {
        loadError_ = fmt::format("world \"{}\" failed to load: {}", name, why);
        // A count rather than a flag lets Start tell a failure of its own load from an earlier
        // one.
        ++loadFailures_;
    });
}

GameSession::~GameSession() {
    // The handler writes to this object, and unsubscribing needs the engine reached through app_,
    // so it comes before the reset.
    app_->engine().onSceneLoadFailed.Unsubscribe(loadFailedToken_);
    app_.reset();
}

Engine& GameSession::engine() { return app_->engine(); }
SettingsStore& GameSession::store() { return app_->store(); }
bool GameSession::persistent() const { return app_->persistent(); }

void GameSession::WaitForServices() {
    if (servicesWaited_) return;
    // Set before the early returns, so a call that decides not to wait also settles the matter for
    // later calls.
    servicesWaited_ = true;
    Engine& engine = app_->engine();
    // The SDK starts once the analytics consent is decided: stored, or answered by a popup that came
    // and went. With the popup on screen, or nothing that asks (no consent configuration), the world
    // does not wait.
    sdk::OrvSDK* orv = app_->sdk();
    auto consent = vornix::Core::GetService<vornix::IConsentService>();
    if (!orv || !orv->canStart() || !orv->hasConfiguration() || !consent || PrivacyPopupPlugin::IsShowing()) return;
    if (consent->GetConsentStatus(vornix::ConsentType::Analytics) == vornix::ConsentStatus::Unknown &&
        PrivacyPopupPlugin::timesShown() == 0)
        return;
    // Polled every 0.25 s of real time (the privacy popup pauses the game's time); a time-out is
    // reported by the frames (ReportServicesTimeOut).
    while (!sdk::OrvSDK::InitializationComplete() && !PrivacyPopupPlugin::IsShowing() && !servicesTimedOut_) {
        // Frames keep running during the wait, since they can bring up the popup or report the
        // time-out. Those conditions are looked at only between the 0.25 s stretches.
        const double until = engine.unscaledTime() + 0.25;
        while (engine.unscaledTime() < until) Frame();
    }
    Frames(2);
}

void GameSession::ReportServicesTimeOut() {
    if (servicesTimedOut_ || sdk::OrvSDK::InitializationComplete()) return;
    // Compared with the engine's unscaled time itself, not with the time since the waiting began.
    if (app_->engine().unscaledTime() < kServicesTimeOut) return;
    servicesTimedOut_ = true;
    fmt::print(stderr, "OrvSDK initialization timed out!\n");
}

bool GameSession::Start(std::string& error) {
    if (!options_.worldWhileServicesStart) WaitForServices();
    // Taken after the waiting, whose frames may also report a failed load that does not belong to
    // this one.
    const int failuresBefore = loadFailures_;
    Engine& engine = app_->engine();
    if (options_.world) {
        const std::string name = *options_.world;
        // Checked again because the world file may have gone since the constructor looked.
        error = WorldProblem(name);
        if (!error.empty()) return false;
        engine.LoadSceneAsync(name, WorldLoader::SceneLoader(name));
    } else {
        game::WorldSettings::LoadWorld();
    }
    // Allows at most ten frames for the load and the manager's initialization, and stops early on
    // a reported failure.
    for (int i = 0; i < 10 && loadFailures_ == failuresBefore; ++i) {
        Frame();
        if (game::GameManager::instance && game::GameManager::instance->initialized()) return true;
    }
    if (loadFailures_ != failuresBefore)
        error = loadError_;
    else
        error = fmt::format("world scene \"{}\" has no GameManager", engine.scene().name());
    return false;
}

void GameSession::Frame() { FrameWithDt(options_.dt); }

void GameSession::FrameWithDt(float dt) {
    if (driver_) {
        // A driver replaces the engine's own frame call. Its false return is only recorded here;
        // the bookkeeping below still runs for that frame.
        if (!driver_(dt)) driverQuit_ = true;
    } else {
        app_->engine().Frame(dt);
    }
    ReportServicesTimeOut();
    WallClock& clock = app_->context().clock();
    // A fixed clock is moved by the frame's own step, after the frame has run: a dt of 0.5 adds
    // 500000000 ns.
    if (clock.IsFixed()) clock.Advance(std::chrono::nanoseconds(std::int64_t(double(dt) * 1e9)));
    ++frames_;
}

void GameSession::Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
}

// Only the first call notifies and saves; later calls repeat its result. A session that is not
// persistent skips the flush and reports success.
bool GameSession::Quit() {
    if (quit_) return saveError_.empty();
    quit_ = true;
    // Notified before the flush, so that settings written in response are part of the save.
    app_->engine().NotifyQuit();
    if (app_->persistent() && !app_->store().Flush())
        saveError_ = fmt::format("the game was not saved: {}", app_->store().lastError());
    return saveError_.empty();
}

// Skips the quit notice and the flush of Quit, and only detaches a persistent store.
void GameSession::Abandon() {
    if (app_->persistent()) app_->store().Detach();
}

}  // namespace zumbra::app
