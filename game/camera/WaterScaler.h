#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "game/core/GameContext.h"

namespace zumbra::game {

// The sea: sized once to the camera's view of the plane y = -5, then kept under the camera.
// The sea mesh spans -1..1 in x and z, so its scale is the half size.
class WaterScaler : public Behaviour {
public:
    static constexpr Instance<WaterScaler, &GameContext::waterScaler> instance{};

    void Init();
    void MoveSea(const glm::vec3& beePosition);

    Ref<SceneObject> seaContainer;
    glm::vec3 beePositionOffset{0.0f};
};

}  // namespace zumbra::game
