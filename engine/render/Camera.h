#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace zumbra {

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
    glm::vec3 GetPoint(float t) const { return origin + direction * t; }
    // Where the ray meets the horizontal plane y = height; false when parallel or behind.
    bool IntersectHorizontalPlane(float height, glm::vec3& hit) const;
};

// A perspective camera looking along its object's +z. Viewport coordinates run 0..1 from the
// bottom-left corner; screen coordinates are pixels from the same corner.
class Camera : public Behaviour {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    bool isMain = true;
    glm::vec4 backgroundColor{0.45f, 0.75f, 0.95f, 1.0f};
    // Pixel size the camera renders to; 0 = the engine's screen.
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix() const;
    glm::mat4 viewProjection() const { return projectionMatrix() * viewMatrix(); }

    Ray ViewportPointToRay(const glm::vec2& viewport) const;
    Ray ScreenPointToRay(const glm::vec2& screen) const;
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;  // z = distance along the view
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;

    void SetPixelSize(int w, int h) {
        width_ = w;
        height_ = h;
    }

private:
    int width_ = 0, height_ = 0;
};

}  // namespace zumbra
