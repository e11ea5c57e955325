#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Ref.h"
#include "engine/physics/Bounds.h"

namespace zumbra {

class Collider;
class SceneObject;

// A collider's world-space volume: a box's axis-aligned hull, or a sphere.
struct ColliderVolume {
    bool sphere = false;
    Bounds box;              // the hull (a sphere's: its centre and radius)
    glm::vec3 center{0.0f};  // sphere
    float radius = 0.0f;     // sphere
    static ColliderVolume Of(const Collider& c);
    bool Overlaps(const ColliderVolume& o) const;
};

// Trigger overlaps: each frame every active trigger is tested against the other active colliders
// near it; new overlaps raise enter (also overlaps that exist right after creation or a resize),
// ended ones exit. Volumes are cached and recomputed only when the object's placement (or a
// parent's), or the collider's shape, changed; a uniform grid over the ground plane (x, z) finds
// the colliders near a trigger.
class Physics {
public:
    void Register(Collider* c);
    void Unregister(Collider* c);
    void Step();
    std::size_t colliderCount() const { return entries_.size(); }
    // Exact tests run by the last step (the broad phase's result, for benchmarks and tests).
    std::size_t testsLastStep() const { return tests_; }

    static constexpr float kCellSize = 16.0f;  // about one island's side

private:
    // Plain pointers: a collider leaves every pair it is in when it unregisters (before it is
    // freed), and one destroyed during this step's events is still there to ask whether it lives.
    struct Pair {
        std::uint64_t key;
        Collider* a;
        Collider* b;
        bool operator<(const Pair& o) const { return key < o.key; }
    };
    // One object of the chain from the collider's object up to the root, as last seen.
    struct Link {
        const SceneObject* object;
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
    };
    struct Cells {
        int x0 = 0, z0 = 0, x1 = -1, z1 = -1;  // inclusive; empty when x1 < x0
        bool oversize = false;                 // kept in the list of colliders tested by every trigger
        bool operator==(const Cells&) const = default;
    };
    struct Entry {
        Collider* collider;
        ColliderVolume volume;
        std::vector<Link> chain;
        int shape = -1;
        glm::vec3 center{0.0f}, size{0.0f};
        float radius = 0.0f;
        Cells cells;
        bool placed = false;  // in the grid
        bool active = false;
        std::uint64_t stamp = 0;
    };

    bool Fresh(const Entry& e) const;
    void Refresh(Entry& e);
    Cells CellsOf(const Bounds& b) const;
    void Place(std::uint32_t index, const Cells& cells);
    void Lift(std::uint32_t index);
    std::vector<std::uint32_t>& Bucket(int x, int z);
    void Rehash(std::size_t buckets);
    void Consider(Entry& trigger, std::uint32_t index);

    std::vector<Entry> entries_;
    std::vector<std::vector<std::uint32_t>> buckets_;  // entry indices by hashed cell
    std::vector<std::uint32_t> oversize_;              // entries spanning too many cells
    std::vector<std::uint32_t> triggers_;              // active triggers of this step
    std::uint64_t stamp_ = 0;
    std::size_t tests_ = 0;
    std::vector<Pair> previous_, current_;
    std::vector<Pair> events_;
};

}  // namespace zumbra
