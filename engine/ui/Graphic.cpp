/*
 * Turns pictures and text blocks into textured quads and triangles appended to a UIBatch. Each
 * Build works in the frame's local units with y pointing up, and corners go through the matrix
 * only when a shape is handed over. Image settles its sprite first, then fits the box, then takes
 * one fill branch or falls through to plain or nine-slice drawing. Text keeps a laid-out block
 * between frames and only moves and colours its quads here, so a change of colour or rectangle
 * costs no new layout.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/ui/Canvas.h"

namespace zumbra {

namespace {

// The third component is 1 so that the matrix's translation counts.
glm::vec2 Apply(const glm::mat3& m, glm::vec2 p) {
    return glm::vec2(m * glm::vec3(p, 1.0f));
}

// uv = (u0, vBottom, u1, vTop): the point (tx, ty) in 0..1 of the sprite.
glm::vec2 UvAt(const glm::vec4& uv, float tx, float ty) {
    return {uv.x + (uv.z - uv.x) * tx, uv.y + (uv.w - uv.y) * ty};
}

// The corners run from the minimum along the lower edge, then the upper right and upper left,
// matching uv as (u0, vBottom, u1, vTop).
void Box(UIBatch& b, const glm::mat3& m, glm::vec2 mn, glm::vec2 mx, glm::vec4 uv, const glm::vec4& c) {
    const glm::vec2 p[4] = {Apply(m, mn), Apply(m, {mx.x, mn.y}), Apply(m, mx), Apply(m, {mn.x, mx.y})};
    b.Quad(p, uv, c);
}

}  // namespace

void Image::Build(UIBatch& batch, const glm::mat3& m, const glm::vec4& rect, float) {
    // foundFor_ stores the name asked for, not the one found, so an unknown sprite falls back to
    // "white" once and is not searched for again every frame.
    if (!found_ || sprite != foundFor_) {
        const UIAtlas& atlas = UIAtlas::Get();
        found_ = atlas.FindSprite(sprite);
        if (!found_) found_ = atlas.FindSprite("white");
        foundFor_ = sprite;
    }
    const Sprite* s = found_;
    const glm::vec4 c = color * tint;
    // Leaving on a zero side also protects the divisions by width and height further down.
    if (c.a <= 0.0f || rect.z == 0 || rect.w == 0) return;
    glm::vec2 mn(rect.x, rect.y), mx(rect.x + rect.z, rect.y + rect.w);
    if (preserveAspect && s->size.x > 0 && s->size.y > 0) {
        const float ar = s->size.x / s->size.y;
        const glm::vec2 size(rect.z, rect.w);
        glm::vec2 fit = size;
        // A wider box than the sprite keeps its height and loses width: a 200 x 100 box with a
        // square sprite has 2 > 1 and becomes 100 x 100, centred in the old box.
        if (size.x / size.y > ar)
            fit.x = size.y * ar;
        else
            fit.y = size.x / ar;
        const glm::vec2 mid = (mn + mx) * 0.5f;
        mn = mid - fit * 0.5f;
        mx = mid + fit * 0.5f;
    }
    const float amount = std::clamp(fillAmount, 0.0f, 1.0f);
    switch (fill) {
        case Fill::Horizontal: {
            if (amount <= 0) return;
            glm::vec4 uv = s->uv;
            // The uv is cut by the same share as the box, so at 0.25 the left quarter of the
            // picture shows unsqueezed. Filled images ignore the sprite's border.
            uv.z = uv.x + (uv.z - uv.x) * amount;
            Box(batch, m, mn, {mn.x + (mx.x - mn.x) * amount, mx.y}, uv, c);
            return;
        }
        case Fill::Vertical: {
            if (amount <= 0) return;
            glm::vec4 uv = s->uv;
            // uv.y is the bottom edge, so moving uv.w makes the picture fill from the bottom up.
            uv.w = uv.y + (uv.w - uv.y) * amount;
            Box(batch, m, mn, {mx.x, mn.y + (mx.y - mn.y) * amount}, uv, c);
            return;
        }
        case Fill::Radial360: {
            if (amount <= 0) return;
            const glm::vec2 mid = (mn + mx) * 0.5f, half = (mx - mn) * 0.5f;
            // Point where the ray from the centre at angle a (0 = up, clockwise) meets the box edge.
            auto edge = [&](float a) {
                const glm::vec2 d(std::sin(a) * (fillClockwise ? 1.0f : -1.0f), std::cos(a));
                // The nearer of the two edge distances wins; 1e9 stands for an axis the ray runs
                // along. With half sides of 50 at 45 degrees, t is 50 / 0.707 = 70.7, which is the
                // corner.
                const float t = std::min(std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e9f,
                                         std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e9f);
                return mid + d * t;
            };
            auto uvOf = [&](glm::vec2 p) {
                return UvAt(s->uv, (p.x - mn.x) / (mx.x - mn.x), (p.y - mn.y) / (mx.y - mn.y));
            };
            // A full turn takes 48 triangles of 7.5 degrees; an amount of 0.5 takes 24. The floor
            // of 1 keeps a tiny amount visible.
            const int steps = std::max(1, int(std::ceil(amount * 48.0f)));
            const float total = amount * glm::two_pi<float>();
            for (int i = 0; i < steps; ++i) {
                const glm::vec2 a = edge(total * float(i) / float(steps)),
                                b = edge(total * float(i + 1) / float(steps));
                const glm::vec2 p[3] = {Apply(m, mid), Apply(m, a), Apply(m, b)};
                const glm::vec2 uv[3] = {uvOf(mid), uvOf(a), uvOf(b)};
                batch.Triangle(p, uv, c);
            }
            return;
        }
        case Fill::None:
            break;
    }
    const glm::vec4 bd = s->border;
    if (bd == glm::vec4(0.0f)) {
        Box(batch, m, mn, mx, s->uv, c);
        return;
    }
    // Nine-slice: corners keep their size (shrunk when the box is smaller than both borders).
    const glm::vec2 size = mx - mn;
    // With borders of 26 + 26 and a box 40 wide, kx is 40 / 52 and both corners shrink to 20,
    // meeting in the middle. The inner max avoids dividing by 0 when only the other axis has
    // borders.
    const float kx = std::min(1.0f, size.x / std::max(1.0f, bd.x + bd.z));
    const float ky = std::min(1.0f, size.y / std::max(1.0f, bd.y + bd.w));
    const float xs[4] = {mn.x, mn.x + bd.x * kx, mx.x - bd.z * kx, mx.x};
    const float ys[4] = {mn.y, mn.y + bd.y * ky, mx.y - bd.w * ky, mx.y};
    // The texture cuts ignore kx and ky, so a shrunk corner still shows its whole artwork: a
    // border of 26 on a 64 px sprite cuts at 0.406.
    const float us[4] = {0, bd.x / s->size.x, 1 - bd.z / s->size.x, 1};
    const float vs[4] = {0, bd.y / s->size.y, 1 - bd.w / s->size.y, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // Drops cells without area, such as those of a zero border or a used-up middle.
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            const glm::vec2 u0 = UvAt(s->uv, us[i], vs[j]), u1 = UvAt(s->uv, us[i + 1], vs[j + 1]);
            Box(batch, m, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {u0.x, u0.y, u1.x, u1.y}, c);
        }
}

void Text::Relayout() {
    // These four values are all that Layout depends on here. A new layout input must be compared
    // and stored too, or the old block stays on screen.
    if (laidText_ == text && laidSize_ == fontSize && laidAlign_ == alignment && laidSpacing_ == lineSpacing)
        return;
    UIAtlas::Get().Layout(text, fontSize, alignment, lineSpacing, block_);
    laidText_ = text;
    laidSize_ = fontSize;
    laidAlign_ = alignment;
    laidSpacing_ = lineSpacing;
}

// May be called before Build. An empty text gives width 0 but the height of one line.
glm::vec2 Text::PreferredSize() {
    Relayout();
    return block_.size;
}

void Text::Build(UIBatch& batch, const glm::mat3& m, const glm::vec4& rect, float) {
    if (text.empty()) return;
    Relayout();
    const glm::vec4 c = color * tint;
    if (c.a <= 0) return;
    const glm::vec2 size = block_.size;
    // Lines are already aligned inside the block; this places the block itself. In a rect from
    // -100 to 100, a block 60 wide starts at -100, -30 or 40.
    const float x0 = alignment == 0   ? rect.x
                     : alignment == 2 ? rect.x + rect.z - size.x
                                      : rect.x + (rect.z - size.x) * 0.5f;
    // The block's y is 0 at its top and falls from there, so this is the top edge. For a rect from
    // -50 to 50 and a block 40 high it is 50, 20 or -10.
    const float top = verticalAlignment == 0   ? rect.y + rect.w
                      : verticalAlignment == 2 ? rect.y + size.y
                                               : rect.y + (rect.w + size.y) * 0.5f;
    auto emit = [&](glm::vec2 offset, const glm::vec4& textColor, bool shadow) {
        for (const LaidQuad& q : block_.quads) {
            // Icons keep their painted colours instead of the text colour, and get alpha 0 in the
            // shadow pass so that the check below skips them.
            const glm::vec4 qc =
                q.icon ? (shadow ? glm::vec4(0.0f) : glm::vec4(1, 1, 1, c.a) * tint) : textColor;
            if (qc.a <= 0) continue;
            Box(batch, m, q.min + glm::vec2(x0, top) + offset, q.max + glm::vec2(x0, top) + offset, q.uv, qc);
        }
    };
    // Goes into the batch ahead of the text. Its alpha is multiplied by the text's, so the shadow
    // fades along with it.
    if (shadowColor.a > 0) emit(shadowOffset, glm::vec4(glm::vec3(shadowColor), shadowColor.a * c.a), true);
    emit({0, 0}, c, false);
}

}  // namespace zumbra
