/*
 * Records haptic pulses per engine context and passes them to an optional backend. The backend
 * here rumbles a game controller through SDL, looking for one at each pulse when none is attached,
 * so controllers may come and go between pulses.
 */
#include "engine/device/Haptics.h"

#include <SDL.h>
#include <fmt/core.h>

#include "engine/core/Time.h"
#include "engine/core/EngineContext.h"

namespace zumbra {

Haptics& Haptics::Get() { return EngineContext::Get().Module<Haptics>(); }

void Haptics::Pulse(HapticKind kind) {
    times_.push_back(Time::realtimeSinceStartup());
    // Without a backend, or when it fails, the pulse stays recorded but is not counted as played.
    if (backend_ && backend_->Play(kind)) ++played_;
}

void Haptics::SetBackend(std::unique_ptr<IHapticsBackend> backend) { backend_ = std::move(backend); }

std::string Haptics::Describe() const {
    return fmt::format("haptics: {} pulses, {} played ({})", pulses(), played_,
                       backend_ ? backend_->Describe() : std::string("recorded only"));
}

// Resets the counts but keeps the backend.
void Haptics::Clear() {
    times_.clear();
    played_ = 0;
}

namespace {

class ControllerRumble : public IHapticsBackend {
public:
    ControllerRumble() { ok_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; }
    ~ControllerRumble() override {
        // The controller is closed before its subsystem shuts down, and only a successful init is
        // paired with a quit.
        if (pad_) SDL_GameControllerClose(pad_);
        if (ok_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    bool Play(HapticKind) override {
        if (!Open()) return false;
        // A rigid impact: short, strong on the high-frequency motor.
        return SDL_GameControllerRumble(pad_, 0x6000, 0xFFFF, 40) == 0;
    }
    std::string Describe() const override {
        if (!ok_) return "no controller support";
        if (!pad_) return "controller rumble, no controller connected";
        // SDL may return null for a controller without a known name.
        const char* name = SDL_GameControllerName(pad_);
        return fmt::format("controller rumble: {}", name ? name : "controller");
    }

private:
    bool Open() {
        if (!ok_) return false;
        if (pad_ && SDL_GameControllerGetAttached(pad_)) return true;
        // Releases the handle of an unplugged controller before searching again.
        if (pad_) SDL_GameControllerClose(pad_);
        pad_ = nullptr;
        SDL_GameControllerUpdate();
        // Takes the first controller that opens and skips plain joysticks.
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_IsGameController(i) && (pad_ = SDL_GameControllerOpen(i))) break;
        return pad_ != nullptr;
    }
    bool ok_ = false;
    SDL_GameController* pad_ = nullptr;
};

}  // namespace

std::unique_ptr<IHapticsBackend> MakeControllerRumble() { return std::make_unique<ControllerRumble>(); }

}  // namespace zumbra
