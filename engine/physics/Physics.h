#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"

namespace zumbra {

class Collider;

// Trigger overlaps: each frame every active trigger is tested against every other active collider;
// new overlaps raise enter (also overlaps that exist right after creation or a resize), ended ones exit.
class Physics {
public:
    void Register(Collider* c);
    void Unregister(Collider* c);
    void Step();
    std::size_t colliderCount() const { return colliders_.size(); }

private:
    struct Pair {
        std::uint64_t key;
        Ref<Collider> a, b;
        bool operator<(const Pair& o) const { return key < o.key; }
    };
    std::vector<Collider*> colliders_;
    std::vector<Pair> previous_, current_;
    std::vector<Pair> events_;
};

}  // namespace zumbra
