#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/world/Template.h"

namespace zumbra::game {

// A gift that falls from the sky onto a risen island, bounces to rest, and once it has lain a
// second opens when the bee comes near, counting its money into the bee. Gone after 20 s anyway.
class Gift : public Behaviour {
public:
    static constexpr float CATCH_DISTANCE_SQUARED = 120.0f;

    Ref<SceneObject> shadow;
    Ref<SceneObject> particles;  // sparkles while it rests
    Ref<SceneObject> dust;       // on the first bounce
    Ref<SceneObject> dollars;    // when it opens
    Ref<SceneObject> coverL, coverR;
    Template valueLabelTemplate;
    int giftValue = 0;
    float velocity = -10.0f;
    float acceleration = -80.0f;
    float rotationSpeed = 280.0f;
    bool falling = true;
    bool open = false;
    float activityCounter = 0.0f;
    bool playDust = true;
    float moneyCounter = 0.0f;
    bool playSound = true;
    glm::vec4 shadowColor{0.0f, 0.0f, 0.0f, 0.6f};

    void OnCreate() override;
    void FrameUpdate() override;

private:
    void Open();
    float yaw_ = 0.0f;
};

}  // namespace zumbra::game
