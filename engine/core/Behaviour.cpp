/*
 * Switches behaviours on and off and starts and stops the routines they own. Routines are filed
 * under the shared Life, which the destructor marks dead for whoever still holds it.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

namespace zumbra {

Behaviour::Behaviour() = default;

Behaviour::~Behaviour() { life_->alive = false; }

void Behaviour::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Before the engine's create step, or while the object is inactive, only the flag changes and
    // no hook runs.
    if (!created_ || !object_ || !object_->activeInHierarchy()) return;
    if (enabled)
        OnEnable();
    else
        OnDisable();
}

static Scheduler* SchedulerFor(const Behaviour& b) {
    if (Engine* e = b.scene().engine()) return &e->scheduler();
    return Scheduler::Current();
}

RoutineHandle Behaviour::StartRoutine(Task<void> routine) {
    Scheduler* s = SchedulerFor(*this);
    if (!s || !alive()) return {};
    return s->Start(std::move(routine), life_, [this] { return isActiveAndEnabled(); });
}

void Behaviour::StopAllRoutines() {
    if (Scheduler* s = SchedulerFor(*this)) s->StopOwnedBy(life_.get());
}

}  // namespace zumbra
