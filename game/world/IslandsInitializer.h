#pragma once
#include <vector>

#include "engine/physics/Bounds.h"

namespace zumbra::game {

class Island;
class Flower;
class InteractiveObject;
class Bee;

// Start-up of the world's map: each island initialised, connected to its neighbours and handed
// the flowers and objects inside its bounds; the island under the bee becomes current.
class IslandsInitializer {
public:
    static void Init(std::vector<Island*>& islands, std::vector<Flower*>& flowers,
                     std::vector<InteractiveObject*>& objects, Bee* bee);
    // Boxes sharing an edge (touching faces); boxes touching only at a corner are not connected.
    static bool Connected(const Island& a, const Island& b);
    static bool Connected(const Bounds& a, const Bounds& b);
};

}  // namespace zumbra::game
