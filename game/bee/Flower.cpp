/*
 * Keeps the current FlowersManager and FlowerParticles reachable through static pointers and gives
 * flower states readable names. A newly built object takes over its pointer, and a destructor
 * clears it only while it still points to that object.
 */
#include "game/bee/Flower.h"

namespace zumbra::game {

FlowersManager* FlowersManager::instance = nullptr;
FlowerParticles* FlowerParticles::instance = nullptr;

FlowersManager::FlowersManager() { instance = this; }
FlowersManager::~FlowersManager() {
    if (instance == this) instance = nullptr;
}
FlowerParticles::FlowerParticles() { instance = this; }
FlowerParticles::~FlowerParticles() {
    if (instance == this) instance = nullptr;
}

const char* Flower::StateName(FlowerState s) {
    switch (s) {
        case FlowerState::Ready: return "Ready";
        case FlowerState::Eating: return "Eating";
        case FlowerState::Minimize: return "Minimize";
        case FlowerState::Grow: return "Grow";
    }
    return "?";
}

}  // namespace zumbra::game
