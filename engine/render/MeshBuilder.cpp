/*
 * Assembles flat-shaded meshes from primitive shapes by appending loose triangles to mesh_. A
 * shape works out its corners, usually passes them through Oriented with a reference point behind
 * the surface to settle the winding, and hands them to Tri, which writes the vertices. The shape
 * methods return the builder for chaining. Mark and Transform share mark_, the first vertex of the
 * part still to be placed, so the order of calls decides what a transform moves. Build copies the
 * result out.
 */
#include "engine/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace zumbra {

namespace {
constexpr float kTau = glm::two_pi<float>();
}

// The normal comes from the winding, so corners must already be in outward order. Vertices are not
// shared between triangles, which keeps the shading flat. Texture coordinates are the x and z of
// the position, taken before any Transform.
void MeshBuilder::Tri(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec4& ca,
                      const glm::vec4& cb, const glm::vec4& cc) {
    const glm::vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    // Shapes lean on this where corners coincide, such as the tip of a cone. It also means
    // vertexCount can be lower than a shape's formula suggests.
    if (len < 1e-12f) return;  // degenerate: nothing to see
    const glm::vec3 nn = n / len;
    // Read before the inserts, so the three indices refer to the vertices about to be added.
    const auto base = std::uint32_t(mesh_.positions.size());
    mesh_.positions.insert(mesh_.positions.end(), {a, b, c});
    mesh_.normals.insert(mesh_.normals.end(), {nn, nn, nn});
    mesh_.colors.insert(mesh_.colors.end(), {ca, cb, cc});
    mesh_.uvs.insert(mesh_.uvs.end(), {glm::vec2(a.x, a.z), glm::vec2(b.x, b.z), glm::vec2(c.x, c.z)});
    mesh_.indices.insert(mesh_.indices.end(), {base, base + 1, base + 2});
}

void MeshBuilder::QuadFace(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                           const glm::vec4& col) {
    Tri(a, b, c, col);
    Tri(a, c, d, col);
}

namespace {
// Orders a triangle so that its normal points away from `inside` (convex parts).
struct Oriented {
    glm::vec3 a, b, c;
    // Compares the normal with the direction from inside to the triangle's centroid and swaps b
    // and c when they disagree. The test needs inside to lie clearly off the triangle's plane; at
    // a dot product of 0 the given order stays.
    Oriented(glm::vec3 a_, glm::vec3 b_, glm::vec3 c_, const glm::vec3& inside) : a(a_), b(b_), c(c_) {
        const glm::vec3 n = glm::cross(b - a, c - a);
        if (glm::dot(n, (a + b + c) / 3.0f - inside) < 0) std::swap(b, c);
    }
};
}  // namespace

MeshBuilder& MeshBuilder::Box(const glm::vec3& center, const glm::vec3& size, const glm::vec4& color) {
    return Box(center, size, color, color);
}

MeshBuilder& MeshBuilder::Box(const glm::vec3& center, const glm::vec3& size, const glm::vec4& side,
                              const glm::vec4& top) {
    return Box(center, size, side, top, kBoxAll);
}

MeshBuilder& MeshBuilder::Box(const glm::vec3& center, const glm::vec3& size, const glm::vec4& side,
                              const glm::vec4& top, unsigned faces) {
    const glm::vec3 h = size * 0.5f;
    // Half-extent vectors. For face axis i the next two in cyclic order span the face: i = 1 gives
    // normal y with u along z and v along x.
    const glm::vec3 axes[3] = {{h.x, 0, 0}, {0, h.y, 0}, {0, 0, h.z}};
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 n = axes[i];
        const glm::vec3 u = axes[(i + 1) % 3], v = axes[(i + 2) % 3];
        for (float s : {1.0f, -1.0f}) {
            // Both x and z faces answer to the single kBoxSides bit, so the four sides come or go
            // together; the y axis has one bit for each end.
            const unsigned face = i != 1 ? kBoxSides : s > 0 ? kBoxTop : kBoxBottom;
            if (!(faces & face)) continue;
            const glm::vec3 c = center + n * s;
            const glm::vec4& col = (i == 1 && s > 0) ? top : side;
            const glm::vec3 p[4] = {c - u - v, c - u + v, c + u + v, c + u - v};
            for (int t = 0; t < 2; ++t) {
                // Splits the face along the diagonal p[0] to p[2]: corners 0, 1, 2 and then 0, 2,
                // 3.
                Oriented o(p[0], p[1 + t], p[2 + t], center);
                Tri(o.a, o.b, o.c, col);
            }
        }
    }
    return *this;
}

MeshBuilder& MeshBuilder::HexPrism(const glm::vec3& center, float radius, float depth, int axis,
                                   const glm::vec4& color, const glm::vec4& capColor) {
    glm::vec3 corner[6];
    // Half the depth to either side of the centre. An axis value other than 2 is treated as y.
    const glm::vec3 ax = axis == 2 ? glm::vec3(0, 0, depth * 0.5f) : glm::vec3(0, depth * 0.5f, 0);
    for (int k = 0; k < 6; ++k) {
        // The quarter turn puts corner 0 at (0, radius) for the standing prism; without it that
        // corner would be at (radius, 0).
        const float a = kTau * float(k) / 6.0f + (axis == 2 ? glm::half_pi<float>() : 0.0f);
        corner[k] = axis == 2 ? glm::vec3(std::cos(a), std::sin(a), 0) * radius
                              : glm::vec3(std::cos(a), 0, std::sin(a)) * radius;
    }
    // Caps as a fan from one corner: four triangles each instead of six.
    for (int k = 1; k < 5; ++k)
        for (float s : {1.0f, -1.0f}) {
            Oriented o(center + corner[0] + ax * s, center + corner[k] + ax * s, center + corner[k + 1] + ax * s,
                       center);
            Tri(o.a, o.b, o.c, capColor);
        }
    for (int k = 0; k < 6; ++k) {
        const glm::vec3 p = center + corner[k], q = center + corner[(k + 1) % 6];
        // One wall between neighbouring corners, as two triangles; the modulo closes the sixth
        // wall back to corner 0.
        Oriented o1(p - ax, p + ax, q + ax, center);
        Tri(o1.a, o1.b, o1.c, color);
        Oriented o2(p - ax, q + ax, q - ax, center);
        Tri(o2.a, o2.b, o2.c, color);
    }
    return *this;
}

MeshBuilder& MeshBuilder::Cylinder(const glm::vec3& base, float r0, float r1, float height, int segments,
                                   const glm::vec4& color, bool caps) {
    segments = std::max(3, segments);
    const glm::vec3 top = base + glm::vec3(0, height, 0);
    // Halfway up the axis, so one reference point serves the wall and both caps.
    const glm::vec3 inside = base + glm::vec3(0, height * 0.5f, 0);
    for (int k = 0; k < segments; ++k) {
        const float a = kTau * float(k) / float(segments), b = kTau * float(k + 1) / float(segments);
        const glm::vec3 da(std::cos(a), 0, std::sin(a)), db(std::cos(b), 0, std::sin(b));
        const glm::vec3 p0 = base + da * r0, p1 = base + db * r0, q0 = top + da * r1, q1 = top + db * r1;
        // With r1 = 0, q0 and q1 coincide and Tri drops this triangle, leaving s2 as the cone's
        // side; with r0 = 0 it is s2 that goes. Eight segments with caps make 32 triangles, a cone
        // 16.
        Oriented s1(p0, q0, q1, inside);
        Tri(s1.a, s1.b, s1.c, color);
        Oriented s2(p0, q1, p1, inside);
        Tri(s2.a, s2.b, s2.c, color);
        if (caps) {
            // A radius of 0 leaves no cap to close on that end.
            if (r1 > 0) {
                Oriented t(top, q0, q1, inside);
                Tri(t.a, t.b, t.c, color);
            }
            if (r0 > 0) {
                Oriented t(base, p0, p1, inside);
                Tri(t.a, t.b, t.c, color);
            }
        }
    }
    return *this;
}

MeshBuilder& MeshBuilder::Ellipsoid(const glm::vec3& center, const glm::vec3& radii, int segments, int rings,
                                    const glm::vec4& color) {
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    // Ring 0 is the top pole and ring == rings the bottom one; seg runs around the y axis.
    auto point = [&](int ring, int seg) {
        const float phi = glm::pi<float>() * float(ring) / float(rings);
        const float th = kTau * float(seg) / float(segments);
        return center +
               radii * glm::vec3(std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th));
    };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const glm::vec3 a = point(r, s), b = point(r, s + 1), c = point(r + 1, s + 1),
                            d = point(r + 1, s);
            // At the top pole a and b are the same point, and at the bottom one c and d are, so
            // one triangle of the cell is left out. Rounding can keep such a sliver just above
            // Tri's limit, hence the explicit tests. 8 segments and 4 rings give 48 triangles.
            if (r > 0) {
                Oriented o(a, b, c, center);
                Tri(o.a, o.b, o.c, color);
            }
            if (r < rings - 1) {
                Oriented o(a, c, d, center);
                Tri(o.a, o.b, o.c, color);
            }
        }
    }
    return *this;
}

MeshBuilder& MeshBuilder::Quad(const glm::vec3& center, const glm::vec2& size, const glm::vec4& color) {
    const glm::vec3 u(size.x * 0.5f, 0, 0), v(0, 0, size.y * 0.5f);
    // A flat shape has no inside, so a point one unit under it makes the normal come out as +y.
    const glm::vec3 below = center - glm::vec3(0, 1, 0);
    Oriented a(center - u - v, center - u + v, center + u + v, below);
    Tri(a.a, a.b, a.c, color);
    Oriented b(center - u - v, center + u + v, center + u - v, below);
    Tri(b.a, b.b, b.c, color);
    return *this;
}

MeshBuilder& MeshBuilder::Ring(const glm::vec3& center, float inner, float outer, int segments,
                               const glm::vec4& color) {
    segments = std::max(3, segments);
    const glm::vec3 below = center - glm::vec3(0, 1, 0);
    for (int k = 0; k < segments; ++k) {
        const float a = kTau * float(k) / float(segments), b = kTau * float(k + 1) / float(segments);
        const glm::vec3 da(std::cos(a), 0, std::sin(a)), db(std::cos(b), 0, std::sin(b));
        // Each segment is a quad between the two radii, split along the line from inner a to outer
        // b. With inner = 0 the second triangle collapses and Tri drops it.
        Oriented o1(center + da * inner, center + da * outer, center + db * outer, below);
        Tri(o1.a, o1.b, o1.c, color);
        Oriented o2(center + da * inner, center + db * outer, center + db * inner, below);
        Tri(o2.a, o2.b, o2.c, color);
    }
    return *this;
}

// Skips Oriented: the corner order is fixed by hand, so the centre colour stays on the first
// vertex and both rim vertices take the edge colour.
MeshBuilder& MeshBuilder::Disc(const glm::vec3& center, float radius, int segments, const glm::vec4& cc,
                               const glm::vec4& ec) {
    segments = std::max(3, segments);
    for (int k = 0; k < segments; ++k) {
        const float a = kTau * float(k) / float(segments), b = kTau * float(k + 1) / float(segments);
        const glm::vec3 pa = center + glm::vec3(std::cos(a), 0, std::sin(a)) * radius;
        const glm::vec3 pb = center + glm::vec3(std::cos(b), 0, std::sin(b)) * radius;
        // cross(pb - c, pa - c) points up for b > a.
        Tri(center, pb, pa, cc, ec, ec);
    }
    return *this;
}

MeshBuilder& MeshBuilder::Petal(float length, float width, float cup, const glm::vec4& baseColor,
                                const glm::vec4& tipColor, int steps) {
    // Outline: a leaf from the origin to (-length, 0, 0), widest at 45 %; four steps along it keep
    // a flower's petal at 32 triangles, falling ones (small on screen, the most numerous meshes of
    // a busy view) take fewer.
    constexpr int kMaxSteps = 8;
    // The arrays hold kMaxSteps + 1 cross-sections, indices 0 to kSteps, so the upper clamp keeps
    // the writes in bounds and the lower one avoids dividing by 0.
    const int kSteps = std::clamp(steps, 1, kMaxSteps);
    glm::vec3 left[kMaxSteps + 1], right[kMaxSteps + 1], mid[kMaxSteps + 1];
    glm::vec4 col[kMaxSteps + 1];
    for (int i = 0; i <= kSteps; ++i) {
        const float t = float(i) / float(kSteps);
        const float w = width * 0.5f * std::sin(glm::pi<float>() * std::pow(t, 0.8f));
        // The rise is quadratic, and the midrib sags below the edges to form a trough. With cup =
        // 1 at t = 0.5, y is 0.25, the midrib sits at 0.10 and the edges at 0.45.
        const float y = cup * t * t;
        mid[i] = {-length * t, y - cup * 0.15f * std::sin(glm::pi<float>() * t), 0};
        left[i] = {-length * t, y + cup * 0.2f, -w};
        right[i] = {-length * t, y + cup * 0.2f, w};
        col[i] = glm::mix(baseColor, tipColor, t);
    }
    const glm::vec4 under = glm::vec4(glm::vec3(baseColor) * 0.75f, baseColor.a);
    for (int i = 0; i < kSteps; ++i) {
        for (const auto* side : {left, right}) {
            const glm::vec3 quad[4] = {mid[i], side[i], side[i + 1], mid[i + 1]};
            for (int t = 0; t < 2; ++t) {
                const glm::vec3 a = quad[0], b = quad[1 + t], c = quad[2 + t];
                // The surface is curved, so each triangle gets its own reference: one unit below
                // its centroid for the upper face, one above for the underside.
                const glm::vec3 cen = (a + b + c) / 3.0f;
                const int ia = i, ib = (t == 0) ? i : i + 1, ic = i + 1;
                Oriented top(a, b, c, cen - glm::vec3(0, 1, 0));
                Tri(top.a, top.b, top.c, col[ia], col[ib], col[ic]);
                Oriented bot(a, b, c, cen + glm::vec3(0, 1, 0));
                Tri(bot.a, bot.b, bot.c, under);
            }
        }
    }
    return *this;
}

MeshBuilder& MeshBuilder::Polygon(const glm::vec3* points, int count, const glm::vec4& color) {
    if (count < 3) return *this;
    // The fan starts at the average of the points, giving one triangle per edge. That average must
    // see every edge, or triangles of a concave outline overlap.
    glm::vec3 c(0.0f);
    for (int i = 0; i < count; ++i) c += points[i];
    c /= float(count);
    for (int i = 0; i < count; ++i) {
        const glm::vec3 a = points[i], b = points[(i + 1) % count];
        Oriented o(c, a, b, c - glm::vec3(0, 1, 0));
        Tri(o.a, o.b, o.c, color);
    }
    return *this;
}

MeshBuilder& MeshBuilder::Mark() {
    mark_ = mesh_.positions.size();
    return *this;
}

// Moves the vertices from mark_ on, then advances mark_ past them. Box, Mark, Box, Transform(m)
// therefore moves the second box, and a later Transform leaves it alone unless all is true. Index
// order stays, so the outward winding survives only if m does not mirror.
MeshBuilder& MeshBuilder::Transform(const glm::mat4& m, bool all) {
    // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2
    // turns a (1, 1, 0) direction into (0.5, 1, 0). It needs an invertible m.
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    for (std::size_t i = all ? 0 : mark_; i < mesh_.positions.size(); ++i) {
        mesh_.positions[i] = glm::vec3(m * glm::vec4(mesh_.positions[i], 1.0f));
        const glm::vec3 n = nm * mesh_.normals[i];
        const float l = glm::length(n);
        mesh_.normals[i] = l > 0 ? n / l : glm::vec3(0, 1, 0);
    }
    mark_ = mesh_.positions.size();
    return *this;
}

// Works on a copy, so the builder keeps its geometry and a second Build contains the earlier parts
// as well.
std::shared_ptr<Mesh> MeshBuilder::Build(const std::string& name) {
    auto m = std::make_shared<Mesh>(mesh_);
    m->name = name;
    m->RecalculateBounds();
    m->MarkChanged();
    return m;
}

}  // namespace zumbra
