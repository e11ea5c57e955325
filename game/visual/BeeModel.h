#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace zumbra {
class ParticleSystem;
}

namespace zumbra::game {

// The player bee's look, built as children of its object:
//   Model            body, head, eyes, stripes, stinger (nose along local +x); the animation bobs,
//                    rolls and turns this object
//   Model/LeftWing   Model/RightWing   translucent wings; their rest rotations are read at creation
//   Trail            particles behind the bee (emitting switched by the bee's speed)
//   CompassArrow     flat arrow around the bee that the tutorial turns to a target
//   HoneyStack       where the honey stack stands (its offsets are in world axes)
//   DiamondsTarget   where currency streams start and end
// With `animate` set it flaps and bobs by itself (scenes and tools without the bee's rules).
class BeeModel : public Behaviour {
public:
    glm::vec3 modelOffset{0.0f, 2.5f, 0.0f};
    float modelScale = 1.0f;
    bool animate = false;
    bool showCompass = true;
    bool blue = false;  // a swarm bee

    void OnCreate() override;
    void LateFrameUpdate() override;

    SceneObject* model();
    SceneObject* leftWing();
    SceneObject* rightWing();
    SceneObject* compassArrow();
    SceneObject* stackAnchor();
    SceneObject* diamondsTarget();
    ParticleSystem* trail();

    // The same wing beat as the bee's animation, for copies (swarm and cage bees).
    static glm::quat WingRotation(const glm::quat& rest, float t, bool left);

private:
    void EnsureBuilt();
    SceneObject* model_ = nullptr;
    SceneObject* left_ = nullptr;
    SceneObject* right_ = nullptr;
    SceneObject* compass_ = nullptr;
    SceneObject* stack_ = nullptr;
    SceneObject* target_ = nullptr;
    ParticleSystem* trail_ = nullptr;
    glm::quat leftRest_{1, 0, 0, 0}, rightRest_{1, 0, 0, 0};
};

}  // namespace zumbra::game
