#include "apps/zumbra/GameSession.h"

#include <fmt/core.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/device/DeviceLocale.h"
#include "engine/native/NativeBridge.h"
#include "engine/native/RemoteConfigPlugin.h"
#include "engine/storage/SettingsStore.h"
#include "engine/world/WorldLoader.h"
#include "game/main/GameBehaviours.h"
#include "game/main/GameManager.h"
#include "game/core/WorldSettings.h"
#include "game/core/GameAudioSource.h"
#include "framework/core/Core.h"
#include "framework/core/ThreadUtility.h"
#include "privacy/PrivacyModule.h"
#include "privacy/SystemLocaleProvider.h"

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

GameSession::GameSession(const SessionOptions& options) : options_(options) {
    if (!DeviceLocale::SetOverride(options_.locale))
        throw std::runtime_error(fmt::format("bad locale \"{}\"", options_.locale.value_or("")));
    if (options_.dataDir) Paths::SetDataDir(*options_.dataDir);
    persistentStore_ = options_.dataDir.has_value() || options_.persistent;
    store_ = std::make_unique<SettingsStore>(persistentStore_ ? Paths::DataDir() / "settings.db"
                                                              : std::filesystem::path{});
    if (options_.prefsFile) LoadPrefsJson(*store_, *options_.prefsFile);
    Prefs::Set(store_.get());

    RemoteConfigPlugin::Clear();
    if (options_.remoteFile) {
        std::string err;
        if (!RemoteConfigPlugin::LoadJsonFile(*options_.remoteFile, &err))
            throw std::runtime_error(fmt::format("remote file {}: {}", options_.remoteFile->string(), err));
    }

    game::RegisterGameBehaviours();
    game::GameAudioSource::ResetTimeouts();
    Random::InitState(options_.seed);
    // A reproducible wall clock: runs of the same input see the same dates.
    if (!options_.realClock)
        Clock::SetFixed(Clock::TimePoint(std::chrono::sys_days{std::chrono::year{2026} / 1 / 1}));
    engine_ = std::make_unique<Engine>();

    // The device the consent code sees, then the framework core as the app starts: the consent
    // service asks at once, and the world loads behind the privacy popup.
    vornix::SystemLocaleProvider::Initialize();
    AdvertisingIdentifierQuery::Reset();
    AdvertisingIdentifierQuery::SetDeviceSetting(options_.adTracking);
    PrivacyPopupPlugin::Reset();
    PrivacyPopupPlugin::SetPlayer(options_.consent);
    NativeBridge::Clear();
    NativeBridge::Attach(*engine_);
    engine_->AddFrameHook([] { vornix::ThreadUtility::InvokeAwaitingCallbacks(); });
    vornix::RegisterPrivacyServices();
    if (!vornix::Core::StartUp()) {
        engine_.reset();
        Prefs::Set(nullptr);
        throw std::runtime_error("the framework configuration Core/config is corrupt");
    }
}

GameSession::~GameSession() {
    vornix::Core::Deinitialize();  // the framework's services end before the engine they run on
    engine_.reset();
    PrivacyPopupPlugin::Reset();
    NativeBridge::Clear();
    DeviceLocale::SetOverride(std::nullopt);
    Clock::SetFixed(std::nullopt);
    Prefs::Set(nullptr);
}

bool GameSession::Start(std::string& error) {
    bool failed = false;
    engine_->onSceneLoadFailed.Subscribe([&](const std::string& name, const std::string& why) {
        failed = true;
        error = fmt::format("world \"{}\" failed to load: {}", name, why);
    });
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
        engine_->LoadSceneAsync(name, WorldLoader::SceneLoader(name));
    } else {
        game::WorldSettings::LoadWorld();
    }
    for (int i = 0; i < 10 && !failed; ++i) {
        Frame();
        if (game::GameManager::instance && game::GameManager::instance->initialized()) return true;
    }
    if (!failed) error = fmt::format("world scene \"{}\" has no GameManager", engine_->scene().name());
    return false;
}

void GameSession::Frame() { FrameWithDt(options_.dt); }

void GameSession::FrameWithDt(float dt) {
    if (driver_) {
        if (!driver_(dt)) driverQuit_ = true;
    } else {
        engine_->Frame(dt);
    }
    if (Clock::IsFixed()) Clock::Advance(std::chrono::nanoseconds(std::int64_t(double(dt) * 1e9)));
    ++frames_;
}

void GameSession::Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
}

void GameSession::Quit() {
    if (quit_) return;
    quit_ = true;
    engine_->NotifyQuit();
    if (persistentStore_) store_->Flush();
}

}  // namespace zumbra::app
