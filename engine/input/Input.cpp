#include "engine/input/Input.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/EngineSubsystem.h"

namespace zumbra {

namespace {

// The engine's input: the events queued since the last frame become current in its input step.
class InputSystem final : public EngineSubsystem {
public:
    Input input;
    void InputStep(Engine&) override { input.BeginFrame(); }
};

[[maybe_unused]] const bool registered = RegisterStandardSubsystem(0, [](Engine& e) { e.subsystem<InputSystem>(); });

}  // namespace

// Named by the engine's link options, so every program that links the engine has this part.
extern "C" void zumbra_input_subsystem() {}

Input& Engine::input() { return subsystem<InputSystem>().input; }

void Input::BeginFrame() {
    events_.clear();
    std::swap(events_, queued_);
    if (!multiTouchEnabled) {
        // Only the first finger counts.
        events_.erase(std::remove_if(events_.begin(), events_.end(), [](const PointerEvent& e) { return e.id != 0; }),
                      events_.end());
    }
    keys_.clear();
    std::swap(keys_, queuedKeys_);
}

bool Input::KeyPressed(Key k) const { return std::find(keys_.begin(), keys_.end(), k) != keys_.end(); }

}  // namespace zumbra
