#pragma once
#include <filesystem>
#include <memory>
#include <string>

namespace zumbra {

class Engine;
class GLRenderer;

struct PlatformOptions {
    enum class Mode { Window, Offscreen };
    Mode mode = Mode::Window;
    int width = 720;  // portrait phone by default
    int height = 1280;
    std::string title = "Zumbra";
    bool vsync = true;
    bool audio = true;        // the SDL audio device; offscreen runs default to SDL's "dummy" driver
    bool escapeQuits = true;  // Escape also asks the engine to quit (after queueing the key)
    int multisamples = 0;     // 0 = off (offscreen renders stay byte-stable)
    // Simulated notch and home bar: pixels kept out of the safe area at the top and bottom.
    int safeAreaInsetTop = 0;
    int safeAreaInsetBottom = 0;
};

// The window (or offscreen surface), its GL 3.3 context, audio and the event pump. Creating it
// installs the GL renderer and the SDL audio backend into the engine; destroying it puts the null
// backends back. Destroy the platform before its engine.
class Platform {
public:
    static std::unique_ptr<Platform> Create(Engine& engine, const PlatformOptions& options,
                                            std::string* error);
    ~Platform();
    Platform(const Platform&) = delete;
    // A message the player sees even without a game window (a dialog box of its own). False when no
    // dialog could be shown (no display): the caller's stderr line is then all there is.
    static bool ShowError(const std::string& title, const std::string& message);
    Platform& operator=(const Platform&) = delete;

    // Shows the previous frame, turns window and input events into engine calls, runs one engine
    // frame. False once a quit was asked for (window closed, Escape, Engine::RequestQuit).
    bool Frame(float dt);
    // Frames at real time until quit. Returns 0.
    int Run();

    // Writes the last drawn frame as PNG (parent folders are created). False and a log line on failure.
    bool SaveScreenshot(const std::filesystem::path& file);
    // Where F12 writes: <data folder>/screenshots/zumbra-<date>-<n>.png.
    std::filesystem::path NextScreenshotPath();

    GLRenderer& renderer() { return *renderer_; }
    Engine& engine() { return engine_; }
    const std::string& videoDriver() const { return videoDriver_; }
    const std::string& audioDriver() const { return audioDriver_; }
    bool offscreen() const { return options_.mode == PlatformOptions::Mode::Offscreen; }
    int drawableWidth() const { return drawableW_; }
    int drawableHeight() const { return drawableH_; }

    // Turns pending window and input events into engine input and notifications (Frame calls it).
    void PumpEvents();

private:
    Platform(Engine& engine, const PlatformOptions& options);
    struct Impl;
    void RefreshSize();

    Engine& engine_;
    PlatformOptions options_;
    std::unique_ptr<Impl> impl_;
    GLRenderer* renderer_ = nullptr;
    std::string videoDriver_, audioDriver_;
    int drawableW_ = 0, drawableH_ = 0, windowW_ = 0, windowH_ = 0;
    bool framePending_ = false;
    int screenshotCounter_ = 0;
};

}  // namespace zumbra
