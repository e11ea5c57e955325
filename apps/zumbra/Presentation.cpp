/*
 * Connects a GameSession to something that draws it: a window the player uses, or an offscreen
 * surface for pictures. Both paths register the shaders, create the Platform on the session's
 * engine, hand the session a frame driver that calls Platform::Frame, and subscribe the game's
 * look to scene loads. From then on the session's frames run through the platform. The driver and
 * the overlay section refer to the platform by reference, so the normal shutdown removes both
 * before the platform is destroyed.
 */
#include "apps/zumbra/Presentation.h"

#include <fmt/core.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "apps/zumbra/DebugOverlay.h"
#include "apps/zumbra/GameSession.h"
#include "engine/core/Engine.h"
#include "engine/core/Paths.h"
#include "engine/device/Haptics.h"
#include "engine/device/SystemBrowser.h"
#include "engine/native/PrivacyPopupPlugin.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GLRenderer.h"
#include "game/visual/GameLook.h"
#include "game/visual/GameShaders.h"
#include "game/core/GameSettings.h"
#include "game/visual/GameSounds.h"
#include "game/visual/Visuals.h"

namespace zumbra::app {

// SDL_VIDEODRIVER=offscreen wins even when an X or Wayland display exists, and a display variable
// that is set but empty counts as absent.
bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    const char* v = std::getenv("SDL_VIDEODRIVER");
    if (v && std::string(v) == "offscreen") return false;
    return (x && *x) || (w && *w);
}

void InstallPresentation() {
    game::RegisterVisualBehaviours();
    game::GameSettings::SetClipSource(&game::GameSounds::Clip);
}

namespace {
// The render scale in the debug overlay.
std::string RenderScaleLines(GLRenderer& r) {
    const RenderScale& rs = r.renderScale();
    if (rs.dynamic())
        return fmt::format("render scale {:.2f} (dynamic, budget {:.1f} ms)", r.lastRenderScale(), rs.budgetMs());
    return fmt::format("render scale {:.2f} (fixed)", r.lastRenderScale());
}

// The test asks whether a scale was given, not what it is; without one, budgetMs becomes the frame
// time the dynamic scale works to.
void ApplyRenderScale(GLRenderer& r, RenderScaleChoice scale, float budgetMs) {
    if (scale)
        r.renderScale().SetFixed(*scale);
    else
        r.renderScale().SetDynamic(budgetMs);
}

// Every world scene that loads gets the game's look.
void DressWorlds(Engine& engine) {
    // The handler keeps a reference to the engine and looks up the scene when the event fires, so
    // it dresses the scene loaded by then, not the one present at subscription.
    engine.onSceneLoaded.Subscribe([&engine](const std::string&) { game::GameLook::AttachTo(engine.scene()); });
}
}  // namespace

bool ParseRenderScale(const std::string& text, RenderScaleChoice& out) {
    if (text == "auto") {
        out.reset();
        return true;
    }
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    // "0.75" is read to its end and accepted, while "0.75x" stops early and is refused. The range
    // is written as a negated success test so that NaN, which fails every comparison, is refused
    // too. `out` is left untouched on failure.
    if (text.empty() || end != text.c_str() + text.size() || !(v >= RenderScale::kMin && v <= 1.0f)) return false;
    out = v;
    return true;
}

int RunWindowPlay(std::optional<std::string> publisherUrl, RenderScaleChoice renderScale) {
    InstallPresentation();
    SessionOptions so;
    so.publisherUrl = std::move(publisherUrl);
    so.persistent = true;
    so.realClock = true;
    so.realTime = true;
    so.worldWhileServicesStart = true;
    so.consent = PopupPlayer::Interactive();  // the player answers the privacy popup
    // The cast keeps the low 32 bits of the clock's tick count, so runs normally start from
    // different seeds, unlike the fixed default of 1.
    so.seed = std::uint32_t(std::chrono::system_clock::now().time_since_epoch().count());
    SystemBrowser::SetMode(SystemBrowser::Mode::Launch);
    // The player started a window, so what stops the game is said in one as well as on stderr.
    auto refuse = [](const std::string& why) {
        fmt::print(stderr, "zumbra: {}\n", why);
        Platform::ShowError("Zumbra", why);
        return 2;
    };
    // Held by pointer so that the constructor can throw inside the try while the session itself
    // outlives it.
    std::unique_ptr<GameSession> owned;
    try {
        owned = std::make_unique<GameSession>(so);
    } catch (const std::runtime_error& e) {
        return refuse(e.what());  // the save is in use or cannot be opened
    }
    GameSession& session = *owned;
    std::string error;
    PlatformOptions po;
    po.mode = PlatformOptions::Mode::Window;
    game::RegisterGameShaders(session.engine().renderer().shaders());  // built once, with the renderer
    auto platform = Platform::Create(session.engine(), po, &error);
    if (!platform) {
        // The session was opened as persistent, so it is abandoned before returning; a run that
        // never got its window must not write to the save.
        session.Abandon();
        fmt::print(stderr, "zumbra: cannot open the game window: {}\n", error);
        return 2;
    }
    Platform& p = *platform;
    // Pulses rumble a connected game controller; all of them are recorded as well.
    Haptics::Get().SetBackend(MakeControllerRumble());
    DebugOverlay::AddSection("Haptics", [] { return Haptics::Get().Describe(); });
    // The driver and the scene handler must be in place before Start, which already runs frames
    // and loads the world.
    session.SetFrameDriver([&p](float dt) { return p.Frame(dt); });
    DressWorlds(session.engine());
    ApplyRenderScale(p.renderer(), renderScale, 1000.0f / 60.0f);
    fmt::print("zumbra: playing in a window (video \"{}\", audio \"{}\"); data in {}\n", p.videoDriver(),
               p.audioDriver(), Paths::DataDir().string());
    if (!session.Start(error)) {
        session.Abandon();
        return refuse(error);
    }
    const int overlaySection = DebugOverlay::AddSection("Render", [&p] { return RenderScaleLines(p.renderer()); });
    auto last = std::chrono::steady_clock::now();
    while (!session.quitRequested() && !session.engine().quitRequested()) {
        const auto now = std::chrono::steady_clock::now();
        // The step is the time between two loop starts, so it includes drawing the previous frame;
        // the first one is close to zero because `last` was taken just before the loop.
        const float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        session.FrameWithDt(dt);
    }
    // The result is kept rather than acted on at once, so the section, driver and platform are
    // torn down before a failed save is reported.
    const bool saved = session.Quit();
    DebugOverlay::RemoveSection(overlaySection);
    session.SetFrameDriver(nullptr);
    platform.reset();
    if (!saved) return refuse(session.saveError());
    return 0;
}

OffscreenView::OffscreenView(GameSession& s) : session_(s) {}

std::unique_ptr<OffscreenView> OffscreenView::Attach(GameSession& session, std::string* error) {
    // The constructor is private, which std::make_unique cannot reach, hence the plain new.
    std::unique_ptr<OffscreenView> v(new OffscreenView(session));
    PlatformOptions po;
    po.mode = PlatformOptions::Mode::Offscreen;
    po.vsync = false;
    game::RegisterGameShaders(session.engine().renderer().shaders());  // built once, with the renderer
    v->platform_ = Platform::Create(session.engine(), po, error);
    // Returning here destroys `v` with overlaySection_ still -1, which is how the destructor knows
    // there is no section to remove.
    if (!v->platform_) return nullptr;
    Platform& p = *v->platform_;
    session.SetFrameDriver([&p](float dt) { return p.Frame(dt); });
    DressWorlds(session.engine());
    v->SetRenderScale(1.0f);
    v->overlaySection_ = DebugOverlay::AddSection("Render", [&p] { return RenderScaleLines(p.renderer()); });
    return v;
}

void OffscreenView::SetDrawing(bool on) { session_.engine().SetDrawing(on); }

void OffscreenView::SetRenderScale(RenderScaleChoice scale) {
    // The budget is about 16.7 ms, one frame at 60 per second, and matters only when `scale` is
    // empty.
    ApplyRenderScale(platform_->renderer(), scale, 1000.0f / 60.0f);
}

OffscreenView::~OffscreenView() {
    if (overlaySection_ >= 0) DebugOverlay::RemoveSection(overlaySection_);
    // The driver holds a reference to the platform, so it is cleared before the platform goes. The
    // session is only borrowed and must outlive this view.
    session_.SetFrameDriver(nullptr);
    platform_.reset();
}

bool OffscreenView::Save(const std::filesystem::path& file) { return platform_->SaveScreenshot(file); }

}  // namespace zumbra::app
