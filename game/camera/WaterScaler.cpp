/*
 * Fits the sea to the area the main camera sees on its plane, then moves it by a fixed offset from
 * the point the camera is centred on; Init has to run first, as it finds the container and
 * measures that offset.
 */
#include "game/camera/WaterScaler.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "game/bee/Bee.h"

namespace zumbra::game {

void WaterScaler::Init() {
    seaContainer = object().parent();
    Engine* engine = scene().engine();
    Camera* cam = engine ? engine->mainCamera() : nullptr;
    if (!cam || !seaContainer) return;
    glm::vec3 bl{0}, br{0}, tl{0}, tr{0};
    const bool ok = cam->ViewportPointToRay({0, 0}).IntersectHorizontalPlane(-5, bl) &&
                    cam->ViewportPointToRay({1, 0}).IntersectHorizontalPlane(-5, br) &&
                    cam->ViewportPointToRay({0, 1}).IntersectHorizontalPlane(-5, tl) &&
                    cam->ViewportPointToRay({1, 1}).IntersectHorizontalPlane(-5, tr);
    if (!ok) return;  // the camera does not look down at the sea
    // Half the wider of the far and near edges: with x from -30 to 30 far away and -10 to 10 close
    // by, w is 30.
    const float w = std::max(std::abs(tr.x - tl.x), std::abs(br.x - bl.x)) / 2.0f;
    const float d = std::max(std::abs(tl.z - bl.z), std::abs(tr.z - br.z)) / 2.0f;
    // Rounds up to hundredths, 12.341 to 12.35, so the mesh never falls short of the view.
    auto ceil2 = [](float x) { return std::ceil(100.0f * x) / 100.0f; };
    object().localScale = {ceil2(w), 1.0f, ceil2(d)};
    seaContainer->SetPosition({std::min(bl.x, tl.x) + w, 0.0f, std::min(bl.z, br.z) + d});
    const glm::vec3 bee = Bee::instance ? Bee::instance->object().position() : glm::vec3(0.0f);
    beePositionOffset = seaContainer->position() - bee;
}

void WaterScaler::MoveSea(const glm::vec3& beePosition) {
    if (seaContainer) seaContainer->SetPosition(beePosition + beePositionOffset);
}

}  // namespace zumbra::game
