#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace zumbra {
class Image;
class Text;
}  // namespace zumbra

namespace zumbra::game {

// A screen-space sign over a world object: a notification, or a progress circle that fills
// over a given time and then hides.
class TaskSign : public Behaviour {
public:
    Ref<SceneObject> notificationSign;
    Ref<SceneObject> progressCircle;
    Ref<Image> greenFill;
    Ref<Text> counterText;
    bool _isLoading = false;
    float _timer = 0.0f;
    float _targetTime = 0.0f;
    float _minScale = 0.5f;
    float _maxScale = 1.0f;
    glm::vec3 _baseScale{1.0f};
    float _minDistFromCamera = 5.0f;
    float _maxDistFromCamera = 10.0f;

    void OnCreate() override;
    void FrameUpdate() override;
    void StartLoading(float seconds);
    void UpdatePos(const glm::vec3& worldTarget, const glm::vec3& offset);
};

}  // namespace zumbra::game
