/*
 * Publishes the newest HexManager through a static pointer, which an older object's destructor
 * leaves alone.
 */
#include "game/bee/HexManager.h"

namespace zumbra::game {

HexManager* HexManager::instance = nullptr;
HexManager::HexManager() { instance = this; }
HexManager::~HexManager() {
    if (instance == this) instance = nullptr;
}

}  // namespace zumbra::game
