/*
 * Shows scene objects while their marker's collider is inside a box trigger and hides them once it
 * leaves. Init fits the box to the camera's view and hides every marked object, after which the
 * trigger callbacks alone switch them on and off. The callbacks also keep visibleIslands in step
 * with each island's inVisibleList flag.
 */
#include "game/core/VisibilityManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/core/IslandBase.h"

namespace zumbra::game {

// The position must be set first, because the box is measured from it. Without a camera or a box
// collider the sizing is skipped, but the marked objects are still hidden.
void VisibilityManager::Init(const glm::vec3& center) {
    object().SetPosition(center);
    Engine* engine = scene().engine();
    Camera* cam = engine ? engine->mainCamera() : nullptr;
    Collider* box = object().Get<Collider>();
    if (cam && box) {
        glm::vec3 bl{0}, br{0}, tl{0}, tr{0};
        // The near corners of the view are taken on the plane at 10 and the far ones on the plane
        // at -20. One ray that misses its plane leaves the box as it was.
        const bool ok = cam->ViewportPointToRay({0, 0}).IntersectHorizontalPlane(10, bl) &&
                        cam->ViewportPointToRay({1, 0}).IntersectHorizontalPlane(10, br) &&
                        cam->ViewportPointToRay({0, 1}).IntersectHorizontalPlane(-20, tl) &&
                        cam->ViewportPointToRay({1, 1}).IntersectHorizontalPlane(-20, tr);
        if (ok) {
            const glm::vec3 c = object().position();
            const float L = std::max(c.x - bl.x, c.x - tl.x);
            const float R = std::max(br.x - c.x, tr.x - c.x);
            // The farther of the two corners counts on each side. With F 30 and N 10 the box is 40
            // deep and its centre lies 10 ahead of the object.
            const float F = std::max(tl.z - c.z, tr.z - c.z);
            const float N = std::max(c.z - bl.z, c.z - br.z);
            box->size = {L + R, box->size.y, F + N};
            box->center = {(L - R) / 2.0f, box->center.y, (F - N) / 2.0f};
        }
    }
    for (ObjVisibility* marker : scene().FindAll<ObjVisibility>(true))
        if (marker->visObject) marker->visObject->SetActive(false);
}

void VisibilityManager::OnTriggerEnter(Collider& other) {
    auto* marker = other.object().Get<ObjVisibility>();
    if (!marker || !marker->visObject) return;
    marker->visObject->SetActive(true);
    // The flag keeps an island from being listed twice when several of its markers enter.
    if (auto* island = marker->visObject->Get<IslandBase>(); island && !island->inVisibleList) {
        visibleIslands.push_back(island);
        island->inVisibleList = true;
    }
}

void VisibilityManager::OnTriggerExit(Collider& other) {
    auto* marker = other.object().Get<ObjVisibility>();
    if (!marker || !marker->visObject) return;
    marker->visObject->SetActive(false);
    if (auto* island = marker->visObject->Get<IslandBase>()) {
        visibleIslands.erase(std::remove(visibleIslands.begin(), visibleIslands.end(), island), visibleIslands.end());
        // Cleared together with the removal, or the island would not be listed at its next entry.
        island->inVisibleList = false;
    }
}

}  // namespace zumbra::game
