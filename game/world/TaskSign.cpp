/*
 * Runs a screen sign that starts as a notification and becomes a progress circle once StartLoading
 * arms the timer. FrameUpdate then advances the fill until the sign switches its own object off.
 * UpdatePos is independent of the timer: its caller supplies the world point, and the sign is
 * placed and scaled from the main camera.
 */
#include "game/world/TaskSign.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectFrame.h"

namespace zumbra::game {

void TaskSign::OnCreate() {
    if (SceneObject* n = notificationSign.get()) n->SetActive(true);
    if (SceneObject* c = progressCircle.get()) c->SetActive(false);
    if (Image* f = greenFill.get()) f->fillAmount = 0.0f;
    if (Text* t = counterText.get()) t->SetText("0%");
    // Kept so that UpdatePos scales from the starting size and repeated calls don't compound.
    _baseScale = object().localScale;
}

void TaskSign::StartLoading(float seconds) {
    if (SceneObject* n = notificationSign.get()) n->SetActive(false);
    if (SceneObject* c = progressCircle.get()) c->SetActive(true);
    _timer = 0.0f;
    _targetTime = seconds;
    _isLoading = true;
}

void TaskSign::FrameUpdate() {
    if (!_isLoading) return;
    _timer = std::clamp(_timer + Time::deltaTime(), 0.0f, std::max(_targetTime, 0.0f));
    // A time of zero or less counts as complete, which avoids the division and hides the sign on
    // its first update. Otherwise 3 of 4 seconds gives 0.75, shown as "75%".
    const float fill = _targetTime > 0.0f ? _timer / _targetTime : 1.0f;
    if (Image* f = greenFill.get()) f->fillAmount = fill;
    // Never "100%": the sign hides in the frame it would read that.
    const int percent = std::clamp(int(std::lround(100.0f * fill)), 0, 99);
    if (Text* t = counterText.get()) t->SetText(std::to_string(percent) + "%");
    if (fill >= 1.0f) {
        _isLoading = false;
        object().SetActive(false);
    }
}

void TaskSign::UpdatePos(const glm::vec3& worldTarget, const glm::vec3& offset) {
    if (!object().activeInHierarchy()) return;
    Engine* e = scene().engine();
    Camera* cam = e ? e->mainCamera() : nullptr;
    if (!cam) return;
    const glm::vec3 screen = cam->WorldToScreenPoint(worldTarget + offset);
    if (auto* rect = object().Get<RectFrame>())
        rect->anchoredPosition = {screen.x, screen.y};
    else
        object().localPosition = {screen.x, screen.y, 0.0f};
    // An empty or reversed range leaves the scale alone and keeps the division below from hitting
    // zero.
    if (_minScale < _maxScale && _maxDistFromCamera > _minDistFromCamera) {
        const float dist = std::clamp(glm::length(cam->object().position() - worldTarget), _minDistFromCamera,
                                      _maxDistFromCamera);
        // Nearer means larger: with the defaults, distance 5 gives scale 1.0, 7.5 gives 0.75 and
        // 10 gives 0.5.
        const float t = 1.0f - (dist - _minDistFromCamera) / (_maxDistFromCamera - _minDistFromCamera);
        object().localScale = _baseScale * (_minScale + t * (_maxScale - _minScale));
    }
}

}  // namespace zumbra::game
