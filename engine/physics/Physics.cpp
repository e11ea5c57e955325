#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/EngineSubsystem.h"
#include "engine/physics/Collider.h"

namespace zumbra {

namespace {

// The engine's trigger volumes: overlaps are tested in the frame's trigger step.
class PhysicsSystem final : public EngineSubsystem {
public:
    Physics physics;
    void TriggerStep(Engine&) override { physics.Step(); }
};

[[maybe_unused]] const bool registered =
    RegisterStandardSubsystem(1, [](Engine& e) { e.subsystem<PhysicsSystem>(); });

}  // namespace

// Named by the engine's link options, so every program that links the engine has this part.
extern "C" void zumbra_physics_subsystem() {}

Physics& Engine::physics() { return subsystem<PhysicsSystem>().physics; }

void Physics::Register(Collider* c) {
    if (std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end()) colliders_.push_back(c);
}

void Physics::Unregister(Collider* c) {
    auto it = std::find(colliders_.begin(), colliders_.end(), c);
    if (it != colliders_.end()) {
        *it = colliders_.back();
        colliders_.pop_back();
    }
}

void Physics::Step() {
    current_.clear();
    const std::size_t n = colliders_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Collider* a = colliders_[i];
        if (!a->isActiveAndEnabled()) continue;
        for (std::size_t j = 0; j < n; ++j) {
            if (i == j) continue;
            Collider* b = colliders_[j];
            if (!b->isActiveAndEnabled()) continue;
            if (!a->isTrigger && !b->isTrigger) continue;
            // Each pair once: the lower id leads.
            if (a->id() > b->id()) continue;
            if (&a->object() == &b->object()) continue;
            if (!a->Overlaps(*b)) continue;
            current_.push_back({(std::uint64_t(a->id()) << 32) | b->id(), a, b});
        }
    }
    std::sort(current_.begin(), current_.end());

    // Enter: in current, not in previous. Exit: in previous, not in current, both still active.
    events_.clear();
    std::set_difference(current_.begin(), current_.end(), previous_.begin(), previous_.end(),
                        std::back_inserter(events_));
    const std::size_t enters = events_.size();
    std::set_difference(previous_.begin(), previous_.end(), current_.begin(), current_.end(),
                        std::back_inserter(events_));
    std::swap(previous_, current_);

    auto tell = [](Collider* self, Collider* other, bool enter) {
        SceneObject& o = self->object();
        for (std::size_t k = 0; k < o.behaviours().size(); ++k) {
            Behaviour* beh = o.behaviours()[k].get();
            if (!beh->alive() || !beh->isActiveAndEnabled()) continue;
            if (enter)
                beh->OnTriggerEnter(*other);
            else
                beh->OnTriggerExit(*other);
            if (!other->alive() || !self->alive()) return;
        }
    };
    for (std::size_t k = 0; k < events_.size(); ++k) {
        const bool enter = k < enters;
        Collider* a = events_[k].a.get();
        Collider* b = events_[k].b.get();
        if (!a || !b) continue;
        if (!enter && (!a->isActiveAndEnabled() || !b->isActiveAndEnabled())) continue;
        tell(a, b, enter);
        if (events_[k].a && events_[k].b) tell(b, a, enter);
    }
}

}  // namespace zumbra
