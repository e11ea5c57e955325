/*
 * Converts between world points, pixels, 0..1 viewport coordinates and rays for a perspective
 * view. The screen methods rescale by the pixel size and leave the geometry to the viewport ones.
 * Casting a ray and projecting a point undo each other because both use the same tan(fov / 2) and
 * aspect, so change them together.
 */
#include "engine/render/Camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"

namespace zumbra {

bool Ray::IntersectHorizontalPlane(float height, glm::vec3& hit) const {
    // A nearly level ray would divide by almost zero below. On false, hit keeps its old value.
    if (std::abs(direction.y) < 1e-8f) return false;
    const float t = (height - origin.y) / direction.y;
    if (t < 0) return false;
    hit = GetPoint(t);
    return true;
}

int Camera::pixelWidth() const {
    if (width_ > 0) return width_;
    Engine* e = scene().engine();
    return e ? e->screenWidth() : 720;
}

int Camera::pixelHeight() const {
    if (height_ > 0) return height_;
    Engine* e = scene().engine();
    return e ? e->screenHeight() : 1280;
}

float Camera::aspect() const {
    const int h = pixelHeight();
    return h > 0 ? float(pixelWidth()) / float(h) : 1.0f;
}

glm::mat4 Camera::viewMatrix() const {
    // World to camera space without scale: the camera space keeps +z as forward (left-handed).
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), object().position()) * glm::mat4_cast(object().rotation());
    return glm::inverse(m);
}

glm::mat4 Camera::projectionMatrix() const {
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect(), nearClip, farClip);
}

Ray Camera::ViewportPointToRay(const glm::vec2& vp) const {
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    // A point on the plane one unit ahead: at 60 degrees and aspect 0.5625, viewport (1, 0.5)
    // gives (0.325, 0, 1).
    const glm::vec3 dirCam{(vp.x * 2.0f - 1.0f) * tanHalf * aspect(), (vp.y * 2.0f - 1.0f) * tanHalf, 1.0f};
    Ray r;
    r.origin = object().position();
    r.direction = glm::normalize(object().rotation() * dirCam);
    return r;
}

Ray Camera::ScreenPointToRay(const glm::vec2& s) const {
    return ViewportPointToRay({s.x / float(pixelWidth()), s.y / float(pixelHeight())});
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    const glm::vec4 c = viewMatrix() * glm::vec4(world, 1.0f);
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    // In the camera's own plane the division has no result, so the centre with z 0 is returned.
    // Behind the camera z is negative and x and y come out mirrored; check z first.
    if (std::abs(c.z) < 1e-8f) return {0.5f, 0.5f, 0.0f};
    const float x = c.x / (c.z * tanHalf * aspect());
    const float y = c.y / (c.z * tanHalf);
    return {x * 0.5f + 0.5f, y * 0.5f + 0.5f, c.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec3 v = WorldToViewportPoint(world);
    return {v.x * float(pixelWidth()), v.y * float(pixelHeight()), v.z};
}

}  // namespace zumbra
