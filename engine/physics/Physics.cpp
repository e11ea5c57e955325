/*
 * Finds the pairs of trigger and other collider that overlap in a step and reports changes since
 * the step before as enter and exit calls. Step refreshes stale cached volumes, gathers candidates
 * for each trigger from a hashed x/z grid, tests them exactly, then compares the sorted pairs with
 * the previous ones. Grid buckets hold indices into entries_, so an entry that moves within that
 * list must be lifted and placed again.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/Engine.h"
#include "engine/core/EngineSubsystem.h"
#include "engine/core/SceneObject.h"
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

Physics& Engine::physics() {
    return subsystem<PhysicsSystem>().physics;
}

void Physics::Register(Collider* c) {
    // Registering twice changes nothing. The size check comes first because an unregistered
    // collider's slot is UINT32_MAX.
    if (c->physicsSlot_ < entries_.size() && entries_[c->physicsSlot_].collider == c) return;
    c->physicsSlot_ = std::uint32_t(entries_.size());
    Entry e;
    e.collider = c;
    e.chain.reserve(4);
    entries_.push_back(std::move(e));
    // Grows from 256 by doubling, so the bucket count stays a power of two, which the mask in
    // Bucket relies on. The 257th collider brings it to 512.
    if (entries_.size() > buckets_.size()) Rehash(std::max<std::size_t>(256, buckets_.size() * 2));
}

void Physics::Unregister(Collider* c) {
    const std::uint32_t i = c->physicsSlot_;
    if (i >= entries_.size() || entries_[i].collider != c) return;
    c->physicsSlot_ = UINT32_MAX;
    // Forgetting the pairs here means a removed collider raises no exit. Erasing in place keeps
    // the rest sorted, as Step's set differences need.
    std::erase_if(previous_, [c](const Pair& p) { return p.a == c || p.b == c; });
    Lift(i);
    const auto last = std::uint32_t(entries_.size() - 1);
    if (i != last) {
        // The last entry fills the gap, so the grid must drop its old index and take the new one.
        // The placed flag is copied first because Lift clears it.
        const Cells cells = entries_[last].cells;
        const bool placed = entries_[last].placed;
        Lift(last);
        entries_[i] = std::move(entries_[last]);
        entries_[i].collider->physicsSlot_ = i;
        if (placed) Place(i, cells);
    }
    entries_.pop_back();
}

bool Physics::Fresh(const Entry& e) const {
    const Collider& c = *e.collider;
    if (e.shape != int(c.shape) || e.center != c.center || e.size != c.size || e.radius != c.radius)
        return false;
    const SceneObject* o = &c.object();
    for (const Link& l : e.chain) {
        if (o != l.object || o->localPosition != l.position || o->localRotation != l.rotation ||
            o->localScale != l.scale)
            return false;
        o = o->parent();
    }
    // The walk must reach the root exactly when the stored chain ends; otherwise the object was
    // moved under another parent or its ancestry grew.
    return o == nullptr;
}

void Physics::Refresh(Entry& e) {
    const Collider& c = *e.collider;
    e.shape = int(c.shape);
    e.center = c.center;
    e.size = c.size;
    e.radius = c.radius;
    e.chain.clear();
    for (const SceneObject* o = &c.object(); o; o = o->parent())
        e.chain.push_back({o, o->localPosition, o->localRotation, o->localScale});
    e.volume = ColliderVolume::Of(c);
}

Physics::Cells Physics::CellsOf(const Bounds& b) const {
    Cells cells;
    const glm::vec3 mn = b.min(), mx = b.max();
    // A little margin, so two volumes the exact test calls touching always share a cell.
    auto lo = [](float v) { return std::floor((v - (std::abs(v) * 1e-5f + 1e-4f)) / kCellSize); };
    // At v = 16 the margin is 0.00026, so lo gives cell 0 and hi gives cell 1, and neighbours on
    // both sides of the border are found.
    auto hi = [](float v) { return std::floor((v + (std::abs(v) * 1e-5f + 1e-4f)) / kCellSize); };
    const float x0 = lo(mn.x), z0 = lo(mn.z), x1 = hi(mx.x), z1 = hi(mx.z);
    constexpr float kMaxSpan = 16.0f;  // cells on a side; larger volumes meet every trigger
    // Written as negated comparisons so that NaN also lands in the oversize list. The limits keep
    // the float-to-int conversions below in range.
    if (!(x1 - x0 < kMaxSpan && z1 - z0 < kMaxSpan) || !(std::abs(x0) < 1e6f && std::abs(z0) < 1e6f)) {
        cells.oversize = true;
        return cells;
    }
    cells.x0 = int(x0);
    cells.z0 = int(z0);
    cells.x1 = int(x1);
    cells.z1 = int(z1);
    return cells;
}

std::vector<std::uint32_t>& Physics::Bucket(int x, int z) {
    // Unsigned arithmetic makes negative cells wrap in a defined way. Distant cells may share a
    // bucket, which only adds candidates for the exact test.
    const std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(z) * 19349663u;
    return buckets_[h & std::uint32_t(buckets_.size() - 1)];
}

void Physics::Place(std::uint32_t index, const Cells& cells) {
    Entry& e = entries_[index];
    e.cells = cells;
    e.placed = true;
    if (cells.oversize) {
        oversize_.push_back(index);
        return;
    }
    // Two cells of one entry can hash to the same bucket, which then holds the index twice. Lift
    // takes out one copy per cell, and the stamp in Consider skips the repeats.
    for (int x = cells.x0; x <= cells.x1; ++x)
        for (int z = cells.z0; z <= cells.z1; ++z) Bucket(x, z).push_back(index);
}

void Physics::Lift(std::uint32_t index) {
    Entry& e = entries_[index];
    if (!e.placed) return;
    e.placed = false;
    auto take = [index](std::vector<std::uint32_t>& v) {
        auto it = std::find(v.begin(), v.end(), index);
        if (it == v.end()) return;
        *it = v.back();
        v.pop_back();
    };
    if (e.cells.oversize) {
        take(oversize_);
        return;
    }
    // Walks the stored cells, so Lift must run before they are overwritten and while the bucket
    // count is the one used by Place.
    for (int x = e.cells.x0; x <= e.cells.x1; ++x)
        for (int z = e.cells.z0; z <= e.cells.z1; ++z) take(Bucket(x, z));
}

void Physics::Rehash(std::size_t buckets) {
    for (auto& b : buckets_) b.clear();
    oversize_.clear();
    buckets_.resize(buckets);
    for (std::uint32_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (!e.placed) continue;
        e.placed = false;
        Place(i, e.cells);
    }
}

void Physics::Consider(Entry& trigger, std::uint32_t index) {
    Entry& other = entries_[index];
    // An entry already met by this trigger carries its stamp, so it is tested once however many
    // cells the two share.
    if (other.stamp == stamp_) return;
    other.stamp = stamp_;
    if (!other.active) return;
    Collider* a = trigger.collider;
    Collider* b = other.collider;
    // A pair of triggers is found by both; the one with the lower id keeps it.
    if (b->isTrigger && b->id() < a->id()) return;
    if (&a->object() == &b->object()) return;
    ++tests_;
    if (!trigger.volume.Overlaps(other.volume)) return;
    if (a->id() > b->id()) std::swap(a, b);
    // The lower id goes in the high half, so ids 7 and 3 give the key (3 << 32) | 7 whichever of
    // them is the trigger.
    current_.push_back({(std::uint64_t(a->id()) << 32) | b->id(), a, b});
}

void Physics::Step() {
    current_.clear();
    triggers_.clear();
    tests_ = 0;
    for (std::uint32_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        e.active = e.collider->isActiveAndEnabled();
        // An inactive entry keeps its old cells in the grid; Consider passes over it by the active
        // flag.
        if (!e.active) continue;
        if (!e.placed || !Fresh(e)) {
            Refresh(e);
            const Cells cells = CellsOf(e.volume.box);
            if (!e.placed || !(cells == e.cells)) {
                Lift(i);
                Place(i, cells);
            }
        }
        if (e.collider->isTrigger) triggers_.push_back(i);
    }
    for (const std::uint32_t t : triggers_) {
        Entry& trigger = entries_[t];
        // The trigger takes the new stamp itself, so it never meets itself as a candidate.
        trigger.stamp = ++stamp_;
        const Cells& c = trigger.cells;
        const std::size_t span =
            c.oversize ? SIZE_MAX : std::size_t(c.x1 - c.x0 + 1) * std::size_t(c.z1 - c.z0 + 1);
        // Visiting all entries is no dearer when the trigger covers at least as many cells as
        // there are entries: 4 by 4 cells with 10 colliders means 10 visits. Oversize triggers
        // have no cell range and take this path too.
        if (span >= entries_.size()) {
            for (std::uint32_t i = 0; i < entries_.size(); ++i) Consider(trigger, i);
        } else {
            for (int x = c.x0; x <= c.x1; ++x)
                for (int z = c.z0; z <= c.z1; ++z)
                    for (const std::uint32_t i : Bucket(x, z)) Consider(trigger, i);
            for (const std::uint32_t i : oversize_) Consider(trigger, i);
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
    // Swapped before the callbacks run, so an Unregister from within one removes its pairs from
    // the list the next step compares with.
    std::swap(previous_, current_);

    auto tell = [](Collider* self, Collider* other, bool enter) {
        SceneObject& o = self->object();
        // Indexed, with the size read each round, because a callback may change the object's
        // behaviours.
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
        Collider* a = events_[k].a;
        Collider* b = events_[k].b;
        if (!a->alive() || !b->alive()) continue;
        // A pair that ended because a collider was disabled raises no exit, and it has already
        // left previous_, so enabling it again raises a new enter.
        if (!enter && (!a->isActiveAndEnabled() || !b->isActiveAndEnabled())) continue;
        tell(a, b, enter);
        if (a->alive() && b->alive()) tell(b, a, enter);
    }
}

}  // namespace zumbra
