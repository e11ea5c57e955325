#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/zumbra/AppContext.h"
#include "engine/native/AdvertisingIdentifierQuery.h"
#include "engine/native/PrivacyPopupPlugin.h"
#include "engine/storage/SettingsStore.h"

namespace zumbra {
class Engine;
}  // namespace zumbra

namespace zumbra::sdk {
struct OrvSDKOptions;
}  // namespace zumbra::sdk

namespace zumbra::app {

struct SessionOptions {
    std::optional<std::filesystem::path> dataDir;     // persistent store there; otherwise in memory
    std::optional<std::filesystem::path> prefsFile;   // stored settings to start from
    std::optional<std::filesystem::path> remoteFile;  // remote-configuration values
    std::optional<std::string> world;                 // else the world "LevelId" selects
    std::uint32_t seed = 1;
    float dt = 1.0f / 60.0f;
    bool realClock = false;   // the device's clock instead of the reproducible one of a sim
    // Real time from the device's monotonic clock instead of each frame's dt (the window).
    bool realTime = false;
    bool persistent = false;  // use the user's data folder even without dataDir (the game itself)
    // The world loads and plays while the services SDK starts (the window: the player sees the world
    // at once; it plays with the remote values it has, and ads come once the SDK has them). Otherwise
    // Start waits for the SDK first, so a sim's world always starts with the fetched values.
    bool worldWhileServicesStart = false;
    // What the player does with the privacy popup: headless runs accept at once, the window asks.
    PopupPlayer consent = PopupPlayer::AcceptAtOnce();
    AdTracking adTracking = AdTracking::Unavailable;  // the device's setting (a desktop has no identifier)
    std::optional<std::string> locale;                // the device's locale, else the environment's
    // The publisher server (http or https) the cross-promotion and the remote assets use; without one
    // the cross-promotion asks no server (the desktop has no publisher service of its own).
    std::optional<std::string> publisherUrl;
    std::optional<std::string> ads;          // the ad engine's settings, KEY=VALUE,...
    std::optional<std::string> attribution;  // the attribution stand-in: delay=S, never or fail
    // The consent audit (JSON lines); else "consent-audit.jsonl" in the data folder of a persistent run.
    std::optional<std::filesystem::path> audit;
    std::optional<std::string> remoteServer;  // the publisher server's remote-configuration address
    bool remotePlugin = true;                 // false: a device without the remote-configuration plug-in
    // Changes the services SDK's start-up options before it starts (tests: a provider of their own).
    std::function<void(sdk::OrvSDKOptions&)> configureSdk;
};

// One run of the game: its app context (stored settings, remote values, plug-ins, engine, framework)
// and the world scene. Bad input files throw std::runtime_error with a message naming the file and the
// problem.
class GameSession {
public:
    explicit GameSession(const SessionOptions& options);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Runs frames until the SDK has started its ads, as the start-up scene does before the world:
    // at most 12 s of real time, and not while the privacy popup is on screen (the world loads
    // behind it). "OrvSDK initialization timed out!" when the SDK has not started 12 s into the run.
    void WaitForServices();
    static constexpr double kServicesTimeOut = 12.0;
    // Loads the world (after WaitForServices, unless the options let the world load while the SDK
    // starts) and runs frames until its GameManager has started. False with a message when the world
    // cannot be loaded.
    bool Start(std::string& error);
    // The last world load that failed, at start or later ("world \"NAME\" failed to load: ..."); empty
    // while none did.
    const std::string& loadError() const { return loadError_; }
    void Frame();
    void Frames(int n);
    // One frame of `dt` seconds (the window passes real elapsed time).
    void FrameWithDt(float dt);
    // Who runs an engine frame: a window or offscreen surface runs it with its drawing around it.
    // False from the driver means the app was asked to quit.
    void SetFrameDriver(std::function<bool(float)> driver) { driver_ = std::move(driver); }
    bool quitRequested() const { return driverQuit_; }
    // The app closes: the game saves, the store is flushed when it is persistent. False when that
    // flush failed; saveError() then says why.
    bool Quit();
    const std::string& saveError() const { return saveError_; }
    // A run refused after the start: nothing more of it is written to the save.
    void Abandon();

    Engine& engine();
    SettingsStore& store();
    AppContext& app() { return *app_; }
    long frame() const { return frames_; }
    float dt() const { return options_.dt; }
    bool persistent() const;

    // The values of a --prefs file, every one checked (the file's name and the key in the message of
    // the std::runtime_error): integers that fit an int, numbers that fit a float, texts.
    static std::vector<SettingsStore::Entry> ReadPrefsJson(const std::filesystem::path& file);
    static void ApplyPrefs(SettingsStore& store, const std::vector<SettingsStore::Entry>& entries);
    static void LoadPrefsJson(SettingsStore& store, const std::filesystem::path& file);  // throws

private:
    SessionOptions options_;
    std::unique_ptr<AppContext> app_;
    std::uint64_t loadFailedToken_ = 0;
    std::string loadError_;
    int loadFailures_ = 0;
    std::function<bool(float)> driver_;
    bool driverQuit_ = false;
    long frames_ = 0;
    bool quit_ = false;
    bool servicesWaited_ = false;
    bool servicesTimedOut_ = false;
    void ReportServicesTimeOut();
    std::string saveError_;
};

}  // namespace zumbra::app
