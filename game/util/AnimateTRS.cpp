/*
 * Places a part between a start and a target placement, at a progress the caller supplies.
 * SetTarget captures the start and must come before Set; OnAuthored does this for the authored
 * target and also records the original placement in the base fields.
 */
#include "game/util/AnimateTRS.h"

namespace zumbra::game {

void AnimateTRS::OnAuthored() {
    basePosition = object().localPosition;
    baseScale = object().localScale;
    baseRotation = object().localRotation;
    SetTarget(targetPosition, targetScale, targetRotation);
}

void AnimateTRS::SetTarget(const glm::vec3& position, const glm::vec3& scale, const glm::vec3& rotationEuler) {
    // Starting from the current placement lets a new target be set midway without a jump.
    startPosition = object().localPosition;
    deltaPosition = position - startPosition;
    startScale = object().localScale;
    deltaScale = scale - startScale;
    startRotation = object().localRotation;
    const glm::vec3 r = glm::radians(rotationEuler);
    // Applied right to left: roll about Z, then pitch about X, then yaw about Y.
    endRotation = glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
                  glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

void AnimateTRS::Set(float counter) {
    // Fast start, soft stop: counter 0.5 gives e = 0.75. Nothing is clamped, and past 1 the part
    // would move back.
    const float e = 1.0f - (counter - 1.0f) * (counter - 1.0f);
    object().localPosition = startPosition + e * deltaPosition;
    object().localScale = startScale + e * deltaScale;
    // Normalised blend of the two rotations.
    glm::quat end = endRotation;
    // A quaternion and its negative are the same rotation; flipping the sign makes the blend take
    // the shorter way.
    if (glm::dot(startRotation, end) < 0) end = -end;
    object().localRotation = glm::normalize(startRotation * (1.0f - e) + end * e);
}

}  // namespace zumbra::game
