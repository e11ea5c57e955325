#include "apps/zumbra/GameSession.h"

#include <fmt/core.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/storage/SettingsStore.h"
#include "engine/world/WorldLoader.h"
#include "game/main/GameBehaviours.h"
#include "game/main/GameManager.h"
#include "game/core/WorldSettings.h"

namespace zumbra::app {

using nlohmann::json;

void GameSession::LoadPrefsJson(SettingsStore& store, const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error(fmt::format("cannot read prefs file {}", file.string()));
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        throw std::runtime_error(fmt::format("prefs file {} must be a JSON object of key → value", file.string()));
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const json& v = it.value();
        if (v.is_number_integer() || v.is_number_unsigned()) {
            const auto n = v.get<long long>();
            if (n < INT32_MIN || n > INT32_MAX)
                throw std::runtime_error(fmt::format("prefs file {}: \"{}\" does not fit an int", file.string(), it.key()));
            store.SetInt(it.key(), int(n));
        } else if (v.is_number_float()) {
            store.SetFloat(it.key(), v.get<float>());
        } else if (v.is_string()) {
            store.SetString(it.key(), v.get<std::string>());
        } else {
            throw std::runtime_error(fmt::format("prefs file {}: \"{}\" must be an integer, a number or a text",
                                                 file.string(), it.key()));
        }
    }
}

GameSession::GameSession(const SessionOptions& options)
    : options_(options), app_(std::make_unique<AppContext>(options_)) {
    game::RegisterGameBehaviours();
    // For the session's whole life: a world may fail to load long after the start.
    loadFailedToken_ = app_->engine().onSceneLoadFailed.Subscribe([this](const std::string& name, const std::string& why) {
        loadError_ = fmt::format("world \"{}\" failed to load: {}", name, why);
        ++loadFailures_;
    });
}

GameSession::~GameSession() {
    app_->engine().onSceneLoadFailed.Unsubscribe(loadFailedToken_);
    app_.reset();
}

Engine& GameSession::engine() { return app_->engine(); }
SettingsStore& GameSession::store() { return app_->store(); }
bool GameSession::persistent() const { return app_->persistent(); }

bool GameSession::Start(std::string& error) {
    const int failuresBefore = loadFailures_;
    Engine& engine = app_->engine();
    if (options_.world) {
        const std::string name = *options_.world;
        if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos) {
            error = fmt::format("bad world name \"{}\"", name);
            return false;
        }
        if (!std::filesystem::exists(WorldLoader::WorldPath(name))) {
            error = fmt::format("no world \"{}\" (looked for {})", name, WorldLoader::WorldPath(name).string());
            return false;
        }
        engine.LoadSceneAsync(name, WorldLoader::SceneLoader(name));
    } else {
        game::WorldSettings::LoadWorld();
    }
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
        if (!driver_(dt)) driverQuit_ = true;
    } else {
        app_->engine().Frame(dt);
    }
    WallClock& clock = app_->context().clock();
    if (clock.IsFixed()) clock.Advance(std::chrono::nanoseconds(std::int64_t(double(dt) * 1e9)));
    ++frames_;
}

void GameSession::Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
}

void GameSession::Quit() {
    if (quit_) return;
    quit_ = true;
    app_->engine().NotifyQuit();
    if (app_->persistent()) app_->store().Flush();
}

}  // namespace zumbra::app
