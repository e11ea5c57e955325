/*
 * Runs the engine in an SDL window or offscreen: it opens the GL context, installs the GL renderer
 * and optional audio, and feeds SDL events to the engine's input. Create must succeed before
 * frames run; Run then calls Frame until the engine asks to quit. Frame presents the previous
 * image, pumps events and lets the engine produce the next one. Pointer positions are handed over
 * in drawable pixels with y counted from the bottom. The engine owns the renderer while the
 * platform keeps a plain pointer to it for screenshots and teardown.
 */
#include "engine/platform/Platform.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <link.h>
#include <stb_image_write.h>

#include <fmt/core.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <vector>

#include "engine/audio/sdl/SdlAudio.h"
#include "engine/core/Engine.h"
#include "engine/core/Paths.h"
#include "engine/input/Input.h"
#include "engine/render/gl/GLRenderer.h"

namespace zumbra {

namespace {

// Mesa's software driver leaves a small buffer behind when it is unloaded, and a leak checker
// can then no longer say where it came from. Keeping the driver mapped for the life of the
// process keeps that memory reachable.
void PinGLDriver() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) -> int {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            // RTLD_NOLOAD makes dlopen succeed only for a library that is already mapped, and
            // RTLD_NODELETE then marks it to stay. The handle is not needed afterwards.
            if (name.find("/dri/") != std::string::npos && name.find("_dri.so") != std::string::npos)
                dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            // Zero continues the walk over the loaded libraries.
            return 0;
        },
        nullptr);
}

}  // namespace

struct Platform::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Set only after SDL_InitSubSystem succeeds, so the destructor's quit call stays paired with
    // it.
    bool videoInit = false;
    std::map<SDL_FingerID, int> fingers;  // SDL finger → pointer id
    // True between a reported left press and its release or cancel. The mouse reports as pointer
    // 0.
    bool mouseDown = false;
};

Platform::Platform(Engine& engine, const PlatformOptions& options)
    : engine_(engine), options_(options), impl_(std::make_unique<Impl>()) {}

std::unique_ptr<Platform> Platform::Create(Engine& engine, const PlatformOptions& options,
                                           std::string* error) {
    // Owned from the start, so each early return below destroys it and the destructor releases
    // just what had been made by then.
    std::unique_ptr<Platform> p(new Platform(engine, options));
    Impl& im = *p->impl_;
    const bool offscreen = options.mode == PlatformOptions::Mode::Offscreen;
    const char* envDriver = std::getenv("SDL_VIDEODRIVER");
    // Empty means no driver was asked for, and the check after video start is then skipped.
    std::string wanted = offscreen ? "offscreen" : (envDriver ? envDriver : "");
    // Override priority makes the hint win over an SDL_VIDEODRIVER set in the environment.
    if (offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    // Offscreen runs need no sound device, but a driver named in the environment still takes
    // effect.
    if (offscreen && options.audio && !std::getenv("SDL_AUDIODRIVER"))
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error)
            *error = fmt::format("cannot start video ({}): {}", wanted.empty() ? "default" : wanted,
                                 SDL_GetError());
        return nullptr;
    }
    im.videoInit = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    p->videoDriver_ = driver ? driver : "";
    // Ending up on another driver counts as failure, so an offscreen run cannot open a visible
    // window by surprise.
    if (!wanted.empty() && p->videoDriver_ != wanted) {
        if (error)
            *error = fmt::format("video driver \"{}\" was asked for but \"{}\" is in use", wanted,
                                 p->videoDriver_);
        return nullptr;
    }
    // GL attributes must be set before the window is created, because SDL uses them to choose its
    // pixel format.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    if (options.multisamples > 0) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, options.multisamples);
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!offscreen) flags |= SDL_WINDOW_RESIZABLE;
    im.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 options.width, options.height, flags);
    if (!im.window) {
        if (error)
            *error = fmt::format("cannot open a window on \"{}\": {}", p->videoDriver_, SDL_GetError());
        return nullptr;
    }
    im.context = SDL_GL_CreateContext(im.window);
    if (!im.context) {
        if (error)
            *error = fmt::format("no OpenGL 3.3 core context on \"{}\"{}: {}", p->videoDriver_,
                                 offscreen ? " (offscreen needs EGL)" : "", SDL_GetError());
        return nullptr;
    }
    SDL_GL_MakeCurrent(im.window, im.context);
    // Runs after the context exists, since the driver library has to be loaded before it can be
    // found and pinned.
    PinGLDriver();
    if (!offscreen) SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    std::string rerr;
    // Built from the engine's shaders: what the game registered before is compiled once, here.
    auto renderer = GLRenderer::Create(&rerr, engine.renderer().sharedShaders());
    if (!renderer) {
        if (error) *error = "renderer: " + rerr;
        return nullptr;
    }
    // The pointer is taken before the move hands ownership to the engine.
    p->renderer_ = renderer.get();
    engine.SetRenderer(std::move(renderer));
    if (options.audio) {
        std::string aerr;
        // Missing audio is not fatal. audioDriver_ then stays empty, which also tells the
        // destructor that there is no audio to take back.
        if (auto audio = SdlAudio::Open(&aerr)) {
            p->audioDriver_ = audio->driver();
            engine.SetAudio(std::move(audio));
        } else {
            fmt::print(stderr, "audio off: {}\n", aerr);
        }
    }
    p->RefreshSize();
    return p;
}

Platform::~Platform() {
    // The GL renderer and the mixer need the context and the device: hand the engine its null
    // backends first (unless the engine is already gone).
    if (Engine::Current() == &engine_) {
        // Compares addresses, so a renderer the engine was given later is left in place.
        if (&engine_.renderer() == static_cast<IRenderer*>(renderer_)) engine_.SetRenderer(nullptr);
        if (!audioDriver_.empty()) engine_.SetAudio(nullptr);
    }
    // The context goes before its window, and the window before the video subsystem.
    if (impl_->context) SDL_GL_DeleteContext(impl_->context);
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    if (impl_->videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Reads the drawable size in pixels and the window size in window units, which differ on high-DPI
// screens. Sizes of zero or less fall back to the requested options, then to the drawable size, so
// later divisions and the engine's screen size have usable values.
void Platform::RefreshSize() {
    SDL_GL_GetDrawableSize(impl_->window, &drawableW_, &drawableH_);
    SDL_GetWindowSize(impl_->window, &windowW_, &windowH_);
    if (drawableW_ <= 0 || drawableH_ <= 0) {
        drawableW_ = options_.width;
        drawableH_ = options_.height;
    }
    if (windowW_ <= 0 || windowH_ <= 0) {
        windowW_ = drawableW_;
        windowH_ = drawableH_;
    }
    engine_.SetScreenSize(drawableW_, drawableH_);
    if (options_.safeAreaInsetTop > 0 || options_.safeAreaInsetBottom > 0) {
        const float top = float(std::max(0, options_.safeAreaInsetTop));
        const float bottom = float(std::max(0, options_.safeAreaInsetBottom));
        // The rectangle starts at the bottom inset because y counts upwards. A 1080 by 1920 screen
        // with insets of 100 at the top and 50 at the bottom gives {0, 50, 1080, 1770}. Height is
        // held at 1 or more when the insets exceed the screen.
        engine_.SetSafeArea({0, bottom, float(drawableW_), std::max(1.0f, float(drawableH_) - top - bottom)});
    }
}

void Platform::PumpEvents() {
    Input& in = engine_.input();
    const float sx = float(drawableW_) / float(std::max(1, windowW_));
    const float sy = float(drawableH_) / float(std::max(1, windowH_));
    // Scales window units to pixels and flips y. With an 800 by 600 window on a 1600 by 1200
    // drawable, (100, 50) becomes (200, 1100).
    auto mousePos = [&](int x, int y) { return glm::vec2(float(x) * sx, float(drawableH_) - float(y) * sy); };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                engine_.NotifyQuit();
                engine_.RequestQuit();
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                engine_.NotifyPause();
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                engine_.NotifyResume();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) engine_.NotifyPause();
                if (e.window.event == SDL_WINDOWEVENT_RESTORED) engine_.NotifyResume();
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                    e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    // SDL has no touch-cancel: a pointer held while the window loses focus is cancelled.
                    for (auto& f : impl_->fingers)
                        in.QueuePointer({f.second, PointerPhase::Cancel, glm::vec2(0.0f)});
                    // Once the fingers are forgotten, their later motion and release events find
                    // no entry and are dropped.
                    impl_->fingers.clear();
                    if (impl_->mouseDown) in.QueuePointer({0, PointerPhase::Cancel, glm::vec2(0.0f)});
                    impl_->mouseDown = false;
                }
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED)
                    RefreshSize();
                break;
            case SDL_KEYDOWN:
                // Key repeats are ignored, so a held key is queued once.
                if (e.key.repeat) break;
                // The back key of Android devices acts as Escape.
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                    in.QueueKey(Key::Escape);
                    if (options_.escapeQuits) {
                        engine_.NotifyQuit();
                        engine_.RequestQuit();
                    }
                } else if (e.key.keysym.sym == SDLK_F12) {
                    in.QueueKey(Key::F12);
                } else if (e.key.keysym.sym == SDLK_F3) {
                    in.QueueKey(Key::F3);
                } else if (e.key.keysym.sym == SDLK_SPACE) {
                    in.QueueKey(Key::Space);
                } else {
                    in.QueueKey(Key::Other);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // SDL also turns touches into mouse events marked with this id. They are skipped
                // because the finger events below already report the touch.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                impl_->mouseDown = true;
                in.QueuePointer({0, PointerPhase::Down, mousePos(e.button.x, e.button.y)});
                break;
            case SDL_MOUSEMOTION:
                // Motion counts only while the button is held; hovering is not reported.
                if (e.motion.which == SDL_TOUCH_MOUSEID || !impl_->mouseDown) break;
                in.QueuePointer({0, PointerPhase::Move, mousePos(e.motion.x, e.motion.y)});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                // A release after a focus-loss cancel has no press to end, so the pointer does not
                // get both Cancel and Up.
                if (!impl_->mouseDown) break;
                impl_->mouseDown = false;
                in.QueuePointer({0, PointerPhase::Up, mousePos(e.button.x, e.button.y)});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // SDL gives finger positions as fractions from the top left. (0.25, 0.25) on a
                // 1000 by 800 drawable becomes (250, 600).
                const glm::vec2 pos(e.tfinger.x * float(drawableW_),
                                    (1.0f - e.tfinger.y) * float(drawableH_));
                auto& fingers = impl_->fingers;
                auto it = fingers.find(e.tfinger.fingerId);
                if (e.type == SDL_FINGERDOWN) {
                    int id = 0;  // lowest free id, so the first finger is pointer 0
                    // Repeats until a full pass finds no clash, because the map is ordered by SDL
                    // finger and not by pointer id. With ids met in the order 1, 0, the first pass
                    // raises id to 1, the second to 2, and the third confirms 2.
                    for (bool taken = true; taken;) {
                        taken = false;
                        for (auto& f : fingers)
                            if (f.second == id) taken = true, ++id;
                    }
                    fingers[e.tfinger.fingerId] = id;
                    in.QueuePointer({id, PointerPhase::Down, pos});
                } else if (it != fingers.end()) {
                    in.QueuePointer(
                        {it->second, e.type == SDL_FINGERUP ? PointerPhase::Up : PointerPhase::Move, pos});
                    // Erased only after the Up is queued, since the event reads the id from this
                    // entry; the id is then free for the next finger.
                    if (e.type == SDL_FINGERUP) fingers.erase(it);
                }
                break;
            }
            default:
                break;
        }
    }
}

bool Platform::Frame(float dt) {
    // Presenting waits until the next call, so the image is still in the back buffer when Frame
    // returns. A swap leaves that buffer's contents undefined, so a screenshot has to come before
    // it.
    if (framePending_ && !offscreen()) SDL_GL_SwapWindow(impl_->window);
    framePending_ = false;
    PumpEvents();
    engine_.Frame(dt);
    framePending_ = true;
    if (engine_.input().KeyPressed(Key::F12)) {
        const auto path = NextScreenshotPath();
        if (SaveScreenshot(path)) fmt::print("screenshot saved to {}\n", path.string());
    }
    return !engine_.quitRequested();
}

int Platform::Run() {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    while (true) {
        const auto now = clock::now();
        // Measured from loop start to loop start, so the time spent in Frame and in the delay
        // counts towards the next step. The first step is close to zero.
        const float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        if (!Frame(dt)) break;
        // With vsync on screen the buffer swap paces the loop; without it, a short sleep keeps the
        // loop from spinning a core.
        if (offscreen() || !options_.vsync) SDL_Delay(1);
    }
    return 0;
}

std::filesystem::path Platform::NextScreenshotPath() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    // The counter keeps names apart within one second: two quick shots share the stamp and end in
    // -1 and -2.
    return Paths::DataDir() / "screenshots" / fmt::format("zumbra-{}-{}.png", stamp, ++screenshotCounter_);
}

bool Platform::ShowError(const std::string& title, const std::string& message) {
    // SDL returns 0 when the box was shown. It needs no parent window, so this can also report a
    // failed Create.
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) == 0;
}

bool Platform::SaveScreenshot(const std::filesystem::path& file) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!renderer_ || !renderer_->ReadPixels(rgba, w, h)) {
        fmt::print(stderr, "screenshot: nothing drawn yet\n");
        return false;
    }
    // The screen is opaque: blended UI (a dimming overlay) leaves alpha below 1 in the buffer,
    // which a picture viewer would show as see-through.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    // With the error code, a failure to create the folder does not throw; it shows up as a failed
    // write below.
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!stbi_write_png(file.string().c_str(), w, h, 4, rgba.data(), w * 4)) {
        fmt::print(stderr, "screenshot: cannot write {}\n", file.string());
        return false;
    }
    return true;
}

}  // namespace zumbra
