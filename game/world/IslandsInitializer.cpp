#include "game/world/IslandsInitializer.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "game/bee/Bee.h"
#include "game/bee/Flower.h"
#include "game/bee/Obstacle.h"
#include "game/world/InteractiveObject.h"
#include "game/world/Island.h"

namespace zumbra::game {

bool IslandsInitializer::Connected(const Island& a, const Island& b) {
    constexpr float eps = 0.01f;
    const glm::vec3 amin = a.bounds.min(), amax = a.bounds.max(), bmin = b.bounds.min(), bmax = b.bounds.max();
    const float overlapX = std::min(amax.x, bmax.x) - std::max(amin.x, bmin.x);
    const float overlapZ = std::min(amax.z, bmax.z) - std::max(amin.z, bmin.z);
    // Touching or overlapping in both axes, with a real shared stretch of edge in at least one.
    return overlapX >= -eps && overlapZ >= -eps && (overlapX > eps || overlapZ > eps);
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
            o->parentIsland = i;
            i->interactiveObjects.push_back(o);
            break;
        }
        if (o->Init()) {
            if (o->parentIsland) std::erase(o->parentIsland->interactiveObjects, o);
            o->scene().Destroy(&o->object());
            o = nullptr;
        } else if (o->parentIsland) {
            if (auto* obstacle = o->object().Get<Obstacle>()) o->parentIsland->SetObstacle(obstacle);
        }
    }
    if (bee) {
        const glm::vec3 p = bee->object().position();
        for (Island* i : islands)
            if (!i->locked && i->PointInside(p)) {
                bee->currentIsland = i;
                break;
            }
    }
}

}  // namespace zumbra::game
