#pragma once
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Behaviour.h"
#include "game/core/GameContext.h"

namespace zumbra::game {

class IslandBase;

// Scene marker: its collider shows `visObject` while inside the visibility volume.
class ObjVisibility : public Behaviour {
public:
    Ref<SceneObject> visObject;
};

// A box trigger that follows the camera's ground footprint and shows only what is inside it.
class VisibilityManager : public Behaviour {
public:
    static constexpr Instance<VisibilityManager, &GameContext::visibilityManager> instance{};

    // Starts around `center` (the bee) and sized to the camera's view.
    void Init(const glm::vec3& center);
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    std::vector<IslandBase*> visibleIslands;
};

}  // namespace zumbra::game
