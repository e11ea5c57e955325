#pragma once
#include <string>

#include "game/world/InteractiveObject.h"

namespace zumbra::game {

// Where an object of a later kind (hive, windmill, upgrade building, swarm, chest, cage, tutorial
// step) stands in an authored world, with its id. It takes part in island assignment and growing
// like any island object and does nothing else until its own behaviour replaces it.
class ObjectPlaceholder : public InteractiveObject {
public:
    std::string placeholderKind = "object";  // authored

    const char* kind() const override { return placeholderKind.c_str(); }
};

}  // namespace zumbra::game
