/*
 * Wires the world together in a fixed order. Islands are initialised first, because the neighbour
 * test compares the bounds that their Init reads; flowers and objects are then assigned by
 * position, and last the bee's island starts the spread of reachable land. The neighbour test
 * works on the x and z faces of the boxes with a small tolerance and ignores height.
 */
#include "game/world/IslandsInitializer.h"

#include <fmt/core.h>
#include <cmath>

#include "engine/core/Scene.h"
#include "game/bee/Bee.h"
#include "game/flowers/Flower.h"
#include "game/bee/Obstacle.h"
#include "game/world/InteractiveObject.h"
#include "game/world/Island.h"

namespace zumbra::game {

namespace {
constexpr float kEps = 0.01f;
bool Eq(float u, float v) {
    return std::abs(u - v) < kEps;
}
bool LessOrEq(float u, float v) {
    return u <= v || Eq(u, v);
}
bool GreaterOrEq(float u, float v) {
    return u >= v || Eq(u, v);
}
bool OverlapZ(const glm::vec3& pmin, const glm::vec3& pmax, const glm::vec3& qmin, const glm::vec3& qmax) {
    // True when an end of p lies within q. If q sits wholly inside p neither end does, as with p
    // from 0 to 30 and q from 10 to 20, so callers test both orders.
    return (LessOrEq(pmax.z, qmax.z) && pmax.z > qmin.z) || (pmin.z < qmax.z && GreaterOrEq(pmin.z, qmin.z));
}
bool OverlapX(const glm::vec3& pmin, const glm::vec3& pmax, const glm::vec3& qmin, const glm::vec3& qmax) {
    return (LessOrEq(pmax.x, qmax.x) && pmax.x > qmin.x) || (pmin.x < qmax.x && GreaterOrEq(pmin.x, qmin.x));
}
}  // namespace

bool IslandsInitializer::Connected(const Bounds& a, const Bounds& b) {
    const glm::vec3 amin = a.min(), amax = a.max(), bmin = b.min(), bmax = b.max();
    // Rejected first because the tolerance could turn a corner into an edge: ends at 10.005 and 10
    // count as touching, yet 10.005 is also greater than 10 and would pass the overlap test.
    const bool corner =
        (Eq(amax.z, bmin.z) || Eq(amin.z, bmax.z)) && (Eq(amax.x, bmin.x) || Eq(amin.x, bmax.x));
    if (corner) return false;
    const bool acrossX = (Eq(amin.x, bmax.x) || Eq(amax.x, bmin.x)) &&
                         (OverlapZ(amin, amax, bmin, bmax) || OverlapZ(bmin, bmax, amin, amax));
    const bool acrossZ = (Eq(amin.z, bmax.z) || Eq(amax.z, bmin.z)) &&
                         (OverlapX(amin, amax, bmin, bmax) || OverlapX(bmin, bmax, amin, amax));
    return acrossX || acrossZ;
}

bool IslandsInitializer::Connected(const Island& a, const Island& b) {
    return Connected(a.bounds, b.bounds);
}

void IslandsInitializer::Init(std::vector<Island*>& islands, std::vector<Flower*>& flowers,
                              std::vector<InteractiveObject*>& objects, Bee* bee) {
    for (Island* i : islands) i->Init();
    for (Island* a : islands) {
        a->connectedIslands.clear();
        for (Island* b : islands)
            if (a != b && Connected(*a, *b)) a->connectedIslands.push_back(b);
    }
    for (Flower* f : flowers) {
        const glm::vec3 p = f->object().position();
        for (Island* i : islands) {
            // The island's own centre height is used, so only x and z decide. The first island
            // that contains the flower keeps it, and a flower on no island is not initialised.
            if (!i->bounds.Contains({p.x, i->bounds.center.y, p.z})) continue;
            f->object().SetPosition({p.x, 0.0f, p.z});
            if (SceneObject* c = i->flowersContainer.get()) f->object().SetParent(c, true);
            f->Init(i);
            i->flowers.push_back(f);
            break;
        }
    }
    for (Island* i : islands) i->totalFlowersCount = int(i->flowers.size());
    for (auto& o : objects) {
        if (!o) continue;
        const glm::vec3 p = o->object().position();
        for (Island* i : islands) {
            if (!i->bounds.Contains({p.x, i->bounds.center.y, p.z})) continue;
            if (SceneObject* c = i->flowersContainer.get()) o->object().SetParent(c, true);
            o->parentIsland = i;
            i->interactiveObjects.push_back(o);
            break;
        }
        // True means the object is no longer needed, as with a lock opened earlier. It leaves the
        // island's list before it is destroyed, and its slot in the caller's vector becomes null,
        // which later users have to expect.
        if (o->Init()) {
            if (o->parentIsland) std::erase(o->parentIsland->interactiveObjects, o);
            o->scene().Destroy(&o->object());
            o = nullptr;
        } else if (o->parentIsland) {
            if (auto* obstacle = o->object().Get<Obstacle>()) o->parentIsland->SetObstacle(obstacle);
        }
    }
    Island* start = nullptr;
    if (bee) {
        const glm::vec3 p = bee->object().position();
        for (Island* i : islands)
            if (i->PointInside(p)) start = i;  // the last one wins
    }
    if (start) {
        start->SetupNearby();
        bee->currentIsland = start;
        // Signs only where land can be reached from here.
        for (Island* i : islands) i->RefreshParts();
    } else if (bee) {
        fmt::print(stderr, "IslandsInitializer: no island contains the bee's start position\n");
    }
}

}  // namespace zumbra::game
