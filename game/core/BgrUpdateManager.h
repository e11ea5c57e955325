#pragma once
#include <vector>

#include "game/core/GameContext.h"
#include "game/core/IBgrUpdate.h"

namespace zumbra::game {

// Advances regrowing flowers, rising islands and reloading cages every frame even while the
// visibility volume has switched them off. Additions and removals wait for the end of the pass.
class BgrUpdateManager {
public:
    static constexpr Instance<BgrUpdateManager, &GameContext::bgrUpdateManager> instance{};
    BgrUpdateManager();

    void Add(IBgrUpdate* obj) { newObjects.push_back(obj); }
    void Remove(IBgrUpdate* obj) { removeObjects.push_back(obj); }
    void FrameUpdate();

    std::vector<IBgrUpdate*> objectsToUpdate;
    std::vector<IBgrUpdate*> newObjects;
    std::vector<IBgrUpdate*> removeObjects;
};

}  // namespace zumbra::game
