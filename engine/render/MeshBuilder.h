#pragma once
#include <glm/glm.hpp>
#include <memory>

#include "engine/render/Mesh.h"

namespace zumbra {

// Builds low-poly meshes out of primitive parts, each with its own vertex colour. Faces are
// flat-shaded (every triangle has its own vertices), wound so that cross(b - a, c - a) points out.
//
//   auto mesh = MeshBuilder().Box({0, 0.5f, 0}, {1, 1, 1}, green).Build("crate");
class MeshBuilder {
public:
    MeshBuilder& Box(const glm::vec3& center, const glm::vec3& size, const glm::vec4& color);
    // Box whose top face has its own colour (island ground: grass over earth).
    MeshBuilder& Box(const glm::vec3& center, const glm::vec3& size, const glm::vec4& sideColor,
                     const glm::vec4& topColor);
    // Only some of a box's faces (parts of a stack whose other faces are never seen).
    enum BoxFaces : unsigned { kBoxTop = 1, kBoxBottom = 2, kBoxSides = 4, kBoxAll = 7 };
    MeshBuilder& Box(const glm::vec3& center, const glm::vec3& size, const glm::vec4& sideColor,
                     const glm::vec4& topColor, unsigned faces);
    // Hexagonal prism. axis 1 = y (lying flat), 2 = z (standing, facing the camera); a corner
    // points along +x for axis y and along +y for axis z (pointy-top honeycomb).
    MeshBuilder& HexPrism(const glm::vec3& center, float radius, float depth, int axis,
                          const glm::vec4& color, const glm::vec4& capColor);
    // Upright cylinder from base y upwards; radiusTop may differ (cone, frustum).
    MeshBuilder& Cylinder(const glm::vec3& base, float radiusBottom, float radiusTop, float height,
                          int segments, const glm::vec4& color, bool caps = true);
    MeshBuilder& Ellipsoid(const glm::vec3& center, const glm::vec3& radii, int segments, int rings,
                           const glm::vec4& color);
    // Flat on the ground plane facing +y.
    MeshBuilder& Quad(const glm::vec3& center, const glm::vec2& size, const glm::vec4& color);
    // Flat ring on the ground plane facing +y.
    MeshBuilder& Ring(const glm::vec3& center, float inner, float outer, int segments,
                      const glm::vec4& color);
    // Flat disc facing +y whose colour fades from `centerColor` to `edgeColor` (soft round shadows).
    MeshBuilder& Disc(const glm::vec3& center, float radius, int segments, const glm::vec4& centerColor,
                      const glm::vec4& edgeColor);
    // A double-sided leaf shape in the xz plane from the origin along -x, cupped upwards by `cup`,
    // in `steps` sections along its length (8 triangles each).
    MeshBuilder& Petal(float length, float width, float cup, const glm::vec4& baseColor,
                       const glm::vec4& tipColor, int steps = 4);
    // A flat triangle fan of a polygon in the xz plane (arrows, badges), facing +y.
    MeshBuilder& Polygon(const glm::vec3* points, int count, const glm::vec4& color);

    // Applies `m` to everything added since the last Transform/Build (or from the start with all=true).
    MeshBuilder& Transform(const glm::mat4& m, bool all = false);
    // Marks where the next part starts, for Transform.
    MeshBuilder& Mark();

    int vertexCount() const { return int(mesh_.positions.size()); }
    std::shared_ptr<Mesh> Build(const std::string& name);

private:
    void Tri(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec4& ca,
             const glm::vec4& cb, const glm::vec4& cc);
    void Tri(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec4& col) {
        Tri(a, b, c, col, col, col);
    }
    void QuadFace(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                  const glm::vec4& col);

    Mesh mesh_;
    std::size_t mark_ = 0;
};

}  // namespace zumbra
