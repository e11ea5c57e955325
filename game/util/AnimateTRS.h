#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Behaviour.h"

namespace zumbra::game {

// Eases an animated part from its placement towards an authored target placement.
class AnimateTRS : public Behaviour {
public:
    glm::vec3 targetPosition{0.0f};
    glm::vec3 targetScale{1.0f};
    glm::vec3 targetRotation{0.0f};  // Euler degrees
    float speed = 0.3f;

    void OnAuthored() override;
    void SetTarget(const glm::vec3& position, const glm::vec3& scale, const glm::vec3& rotationEuler);
    void Set(float counter);

    glm::vec3 basePosition{0.0f}, baseScale{1.0f};
    glm::quat baseRotation{1, 0, 0, 0};
    glm::vec3 startPosition{0.0f}, deltaPosition{0.0f};
    glm::vec3 startScale{1.0f}, deltaScale{0.0f};
    glm::quat startRotation{1, 0, 0, 0}, endRotation{1, 0, 0, 0};
};

}  // namespace zumbra::game
