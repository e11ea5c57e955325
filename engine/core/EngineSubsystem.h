#pragma once

namespace zumbra {

class Engine;

// A part of the engine that lives above its core (input, physics, rendering, sound). The engine
// owns its parts and calls each at its place in the frame; the core knows them only by this.
class EngineSubsystem {
public:
    virtual ~EngineSubsystem() = default;
    // The frame's input step, before the input hooks: this frame's events become current.
    virtual void InputStep(Engine&) {}
    // After the end-of-frame routines: trigger events.
    virtual void TriggerStep(Engine&) {}
    // After the frame hooks: what the active behaviours show.
    virtual void DrawStep(Engine&) {}
};

// The engine's standard parts register a maker from their own sources at start-up; every new
// engine runs each maker, lowest `order` first (and destroys the parts in reverse, after its scenes).
using SubsystemMaker = void (*)(Engine&);
bool RegisterStandardSubsystem(int order, SubsystemMaker make);
void InstallStandardSubsystems(Engine& engine);

}  // namespace zumbra
