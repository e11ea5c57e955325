#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace zumbra {

class Canvas;

// A rectangle of the UI laid out against its parent frame (or the canvas): anchors in 0..1 of the
// parent, a pivot in 0..1 of itself, a size added to the anchors' span, a position of the pivot
// from the anchors' reference point, a scale and a rotation about z (degrees). Units are canvas
// units (reference pixels); the canvas scales them to screen pixels.
class RectFrame : public Behaviour {
public:
    glm::vec2 anchorMin{0.5f}, anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 sizeDelta{100.0f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 scale{1.0f};
    float rotation = 0.0f;

    // Parent rectangle (x, y, width, height) in the parent's local units → this frame's local
    // rectangle and its placement in the parent.
    struct Layout {
        glm::vec4 rect;      // local: origin at the pivot
        glm::mat3 toParent;  // local → parent local
    };
    Layout Compute(const glm::vec4& parentRect) const;

    // Through the parents up to the canvas: local → screen pixels, and the local rectangle.
    glm::mat3 ScreenMatrix() const;
    glm::vec4 LocalRect() const;
    glm::vec2 size() const { return {LocalRect().z, LocalRect().w}; }
    bool ContainsScreenPoint(const glm::vec2& screen) const;
    // Screen pixels → this frame's local units (origin at the pivot).
    glm::vec2 ScreenToLocal(const glm::vec2& screen) const;

    // Convenience: stretch over the parent with margins, or a fixed box at an anchor.
    void SetStretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
    void SetAnchored(glm::vec2 anchor, glm::vec2 size, glm::vec2 position,
                     glm::vec2 pivot_ = glm::vec2(0.5f));

    Canvas* canvas() const;

private:
    void Resolve(glm::mat3& toScreen, glm::vec4& rect) const;
};

}  // namespace zumbra
