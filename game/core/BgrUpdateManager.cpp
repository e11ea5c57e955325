/*
 * Runs one update pass per frame over registered objects, then drops those that cancel, adds the
 * new ones and takes out the removed ones.
 */
#include "game/core/BgrUpdateManager.h"

#include <algorithm>

namespace zumbra::game {

BgrUpdateManager::BgrUpdateManager() {
    objectsToUpdate.reserve(256);
    newObjects.reserve(64);
    removeObjects.reserve(64);
}

void BgrUpdateManager::FrameUpdate() {
    for (std::size_t i = 0; i < objectsToUpdate.size(); ++i) objectsToUpdate[i]->BgrUpdate();
    objectsToUpdate.erase(std::remove_if(objectsToUpdate.begin(), objectsToUpdate.end(),
                                         [](IBgrUpdate* o) { return o->CancelBgrUpdate(); }),
                          objectsToUpdate.end());
    objectsToUpdate.insert(objectsToUpdate.end(), newObjects.begin(), newObjects.end());
    newObjects.clear();
    // Comes after the additions, so an object added and removed in the same frame does not stay.
    // Until this point its pointer is still used, so it must outlive the pass.
    for (IBgrUpdate* r : removeObjects) {
        auto it = std::find(objectsToUpdate.begin(), objectsToUpdate.end(), r);
        if (it != objectsToUpdate.end()) objectsToUpdate.erase(it);
    }
    removeObjects.clear();
}

}  // namespace zumbra::game
