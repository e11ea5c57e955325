/*
 * Places a rectangle against its parent and carries the result up to screen pixels. Compute does
 * one level from the parent's rectangle, and Resolve recurses through the parent frames until it
 * reaches a canvas, multiplying the matrices on the way back. Nothing is cached: each query walks
 * the chain again and so sees the current fields.
 */
#include "engine/ui/RectFrame.h"

#include <cmath>

#include "engine/ui/Canvas.h"

namespace zumbra {

RectFrame::Layout RectFrame::Compute(const glm::vec4& parentRect) const {
    const glm::vec2 pMin(parentRect.x, parentRect.y), pSize(parentRect.z, parentRect.w);
    const glm::vec2 aMin = pMin + anchorMin * pSize, aMax = pMin + anchorMax * pSize;
    // With stretched anchors sizeDelta is usually negative and acts as margins; with anchors on
    // one point it is the size itself.
    const glm::vec2 size = (aMax - aMin) + sizeDelta;
    const glm::vec2 pivotPos = aMin + (aMax - aMin) * pivot + anchoredPosition;
    Layout l;
    // The size leaves scale out; scale sits in the matrix, so children inherit it from there.
    l.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    // Most frames are not turned: skip the trigonometry (cos 0 and sin 0 are exact).
    const float r = glm::radians(rotation), c = r == 0.0f ? 1.0f : std::cos(r), s = r == 0.0f ? 0.0f : std::sin(r);
    // Column-major: T * R * S.
    l.toParent = glm::mat3(glm::vec3(c * scale.x, s * scale.x, 0), glm::vec3(-s * scale.y, c * scale.y, 0),
                           glm::vec3(pivotPos, 1));
    return l;
}

Canvas* RectFrame::canvas() const {
    return object().GetInParent<Canvas>();
}

void RectFrame::Resolve(glm::mat3& toScreen, glm::vec4& rect) const {
    const SceneObject* parent = object().parent();
    const RectFrame* pf = nullptr;
    // A parent that carries the Canvas ends the walk: CanvasRect is used instead of that object's
    // own frame.
    if (parent && !parent->Get<Canvas>()) pf = parent->Get<RectFrame>();
    glm::mat3 parentToScreen;
    glm::vec4 parentRect;
    if (pf) {
        pf->Resolve(parentToScreen, parentRect);
    } else if (const Canvas* c = canvas()) {
        parentToScreen = c->CanvasToScreen();
        parentRect = c->CanvasRect();
    } else {
        // Without a canvas the anchors collapse to the origin, leaving sizeDelta as size and
        // anchoredPosition as position.
        parentToScreen = glm::mat3(1.0f);
        parentRect = {0, 0, 0, 0};
    }
    const Layout l = Compute(parentRect);
    toScreen = parentToScreen * l.toParent;
    rect = l.rect;
}

glm::mat3 RectFrame::ScreenMatrix() const {
    glm::mat3 m;
    glm::vec4 r;
    Resolve(m, r);
    return m;
}

glm::vec4 RectFrame::LocalRect() const {
    glm::mat3 m;
    glm::vec4 r;
    Resolve(m, r);
    return r;
}

// Needs an invertible matrix, so no zero scale here or in a parent frame.
glm::vec2 RectFrame::ScreenToLocal(const glm::vec2& screen) const {
    const glm::mat3 inv = glm::inverse(ScreenMatrix());
    return glm::vec2(inv * glm::vec3(screen, 1.0f));
}

// Tests in local space, so turned and scaled frames work. All four edges count as inside.
bool RectFrame::ContainsScreenPoint(const glm::vec2& screen) const {
    glm::mat3 m;
    glm::vec4 r;
    Resolve(m, r);
    const glm::vec2 p = glm::vec2(glm::inverse(m) * glm::vec3(screen, 1.0f));
    return p.x >= r.x && p.y >= r.y && p.x <= r.x + r.z && p.y <= r.y + r.w;
}

// In a parent 800 wide, margins of 100 left and 20 right give sizeDelta -120 and position 40: a
// width of 680 around 440, from 100 to 780. The halves hold only for the centred pivot set here.
void RectFrame::SetStretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    sizeDelta = {-(left + right), -(bottom + top)};
    anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
}

void RectFrame::SetAnchored(glm::vec2 anchor, glm::vec2 size, glm::vec2 position, glm::vec2 pivot_) {
    anchorMin = anchorMax = anchor;
    pivot = pivot_;
    sizeDelta = size;
    anchoredPosition = position;
}

}  // namespace zumbra
