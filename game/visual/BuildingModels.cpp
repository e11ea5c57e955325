/*
 * Shapes the named building parts from boxes, cylinders and ellipsoids, and draws them, the hive's
 * light rays and the windmill's water. BuildingModel looks its mesh up by name in a cache shared
 * by all its instances and looks again when the name changes. The two effects keep a running angle
 * or time, advanced in LateFrameUpdate and turned into matrices in Draw, so their meshes stay
 * fixed while the picture moves. In these models the front, with doors and signs, faces -z.
 */
#include "game/visual/BuildingModels.h"

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <vector>

#include "engine/core/Time.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/Renderer.h"
#include "game/visual/VisualAssets.h"

namespace zumbra::game {

namespace {

const glm::vec4 kWood(0.62f, 0.4f, 0.22f, 1), kDarkWood(0.42f, 0.26f, 0.14f, 1), kHoney(1.0f, 0.74f, 0.16f, 1),
    kHoneyDark(0.95f, 0.6f, 0.08f, 1), kDark(0.2f, 0.14f, 0.1f, 1), kWhite(0.96f, 0.95f, 0.9f, 1),
    kStone(0.7f, 0.7f, 0.74f, 1), kRoof(0.85f, 0.35f, 0.25f, 1), kBlue(0.35f, 0.6f, 0.95f, 1),
    kGreen(0.35f, 0.75f, 0.3f, 1), kSteel(0.78f, 0.8f, 0.85f, 1), kGold(1.0f, 0.8f, 0.2f, 1);

// Each sail is modelled upright, its cloth reaching from y 0.4 to 4.8, then turned about z by i ×
// 90°. Mark confines the turn to the sail just added; without it the earlier sails would be turned
// again.
void Sails(MeshBuilder& b) {
    for (int i = 0; i < 4; ++i) {
        b.Mark()
            .Box({0, 2.6f, 0}, {1.0f, 4.4f, 0.15f}, kWhite)
            .Box({0.25f, 2.6f, -0.05f}, {0.15f, 4.8f, 0.22f}, kDarkWood)
            .Box({-0.2f, 1.6f, -0.05f}, {0.9f, 0.1f, 0.2f}, kDarkWood)
            .Box({-0.2f, 3.4f, -0.05f}, {0.9f, 0.1f, 0.2f}, kDarkWood);
        b.Transform(glm::rotate(glm::mat4(1.0f), glm::half_pi<float>() * float(i), glm::vec3(0, 0, 1)));
    }
    b.Ellipsoid({0, 0, 0}, {0.55f, 0.55f, 0.55f}, 8, 4, kDarkWood);
}

std::shared_ptr<Mesh> Build(const std::string& name) {
    MeshBuilder b;
    if (name == "HiveBody") {
        for (int i = 0; i < 5; ++i) {
            // Each ring narrows by 0.25 and the next starts 0.28 in, which leaves a small step of
            // 0.03 between them. The last starts at radius 1.58 and ends at 1.33, at y 4.5.
            const float r = 2.7f - 0.28f * float(i);
            b.Cylinder({0, 0.9f * float(i), 0}, r, r - 0.25f, 0.9f, 14, i % 2 ? kHoney : kHoneyDark);
        }
        b.Ellipsoid({0, 0.8f, -2.45f}, {0.65f, 0.55f, 0.3f}, 8, 4, kDark);
        b.Box({0, 0.25f, -2.75f}, {1.8f, 0.16f, 0.6f}, kDarkWood);
        // Wider than the top ring's 1.33 rim, this disc covers the top and shows dark when the
        // roof halves open.
        b.Cylinder({0, 4.45f, 0}, 1.55f, 1.55f, 0.1f, 14, kDark);
    } else if (name == "HiveRoofL" || name == "HiveRoofR") {
        // The sign mirrors the half across its hinge at y 0: the left one covers y 0 to 1.8, the
        // right one 0 to -1.8.
        const float s = name == "HiveRoofL" ? 1.0f : -1.0f;
        b.Box({0, s * 0.9f, 0.15f}, {3.3f, 1.8f, 0.3f}, kWood, kDarkWood);
        b.Ellipsoid({0, s * 0.9f, 0.3f}, {1.5f, 0.85f, 0.55f}, 10, 4, kHoney);
        b.Box({0, s * 1.75f, 0.3f}, {3.3f, 0.12f, 0.2f}, kDarkWood);
    } else if (name == "WindmillTower") {
        b.Cylinder({0, 0, 0}, 2.1f, 1.3f, 7.0f, 8, kWhite);
        b.Box({0, 1.0f, -1.95f}, {1.0f, 2.0f, 0.3f}, kDarkWood);
        b.Box({0, 4.2f, -1.6f}, {0.7f, 0.7f, 0.2f}, kBlue);
        b.Cylinder({0, 0, 0}, 2.5f, 2.4f, 0.35f, 10, kStone);
    } else if (name == "WindmillCap") {
        b.Cylinder({0, 0, 0}, 1.7f, 0.0f, 2.3f, 8, kRoof);
        b.Box({0, 0.6f, -1.5f}, {0.6f, 0.6f, 1.0f}, kDarkWood);
    } else if (name == "WindmillRotor") {
        Sails(b);
    } else if (name == "UpgradeHouse") {
        b.Box({0, 2.0f, 0}, {6.0f, 4.0f, 5.0f}, kWhite);
        // Four sides and a zero top radius give a pyramid roof.
        b.Cylinder({0, 4.0f, 0}, 4.4f, 0.0f, 3.0f, 4, kRoof);
        b.Box({0, 1.3f, -2.55f}, {1.6f, 2.6f, 0.2f}, kDarkWood);
        b.Box({-1.9f, 2.5f, -2.55f}, {1.0f, 1.0f, 0.2f}, kBlue).Box({1.9f, 2.5f, -2.55f}, {1.0f, 1.0f, 0.2f}, kBlue);
        // The shop's sign: a green board with an arrow pointing up.
        b.Box({0, 3.4f, -2.7f}, {2.6f, 1.1f, 0.2f}, kGreen);
        // The sign's front face is at z -2.8, so the arrow at -2.82 lies just before it and the
        // two do not flicker through each other.
        const glm::vec3 arrow[] = {{0, 3.85f, -2.82f}, {0.5f, 3.4f, -2.82f}, {-0.5f, 3.4f, -2.82f}};
        b.Polygon(arrow, 3, kGold);
        b.Box({0, 3.15f, -2.82f}, {0.35f, 0.5f, 0.05f}, kGold);
        b.HexPrism({2.2f, 0.5f, -3.2f}, 0.5f, 1.0f, 1, kHoney, kHoneyDark);
    } else if (name == "SiteGround") {
        b.Box({0, 0.15f, 0}, {7.0f, 0.3f, 7.0f}, kWood);
        for (float x : {-3.0f, 3.0f})
            for (float z : {-3.0f, 3.0f}) b.Box({x, 1.2f, z}, {0.4f, 2.4f, 0.4f}, kDarkWood);
        b.Box({0, 2.3f, 3.0f}, {6.6f, 0.3f, 0.3f}, kDarkWood);
        b.Box({-2.0f, 0.7f, 1.5f}, {2.0f, 0.8f, 1.2f}, kStone).Box({2.0f, 0.5f, 1.8f}, {1.4f, 0.4f, 2.6f}, kWood);
    } else if (name == "SiteBoard") {
        b.Box({-1.8f, 1.6f, 0}, {0.3f, 3.2f, 0.3f}, kDarkWood).Box({1.8f, 1.6f, 0}, {0.3f, 3.2f, 0.3f}, kDarkWood);
        b.Box({0, 3.3f, 0}, {4.6f, 2.2f, 0.25f}, kWood, kDarkWood);
        b.Box({0, 3.3f, -0.14f}, {4.2f, 1.8f, 0.05f}, kWhite);
    } else if (name == "Hammer") {
        b.Box({0, 0.9f, 0}, {0.2f, 1.8f, 0.2f}, kWood);
        b.Box({0, 1.9f, 0}, {0.9f, 0.35f, 0.35f}, kSteel);
    } else if (name == "Saw") {
        b.Box({0, 1.0f, 0}, {0.12f, 1.6f, 0.7f}, kSteel);
        b.Box({0, 0.1f, 0.1f}, {0.3f, 0.5f, 0.4f}, kWood);
    } else {
        // An unknown name yields no mesh, which MeshFor stores and Draw skips.
        return nullptr;
    }
    return b.Build(name);
}

std::shared_ptr<Mesh> RaysMesh() {
    static const std::shared_ptr<Mesh> mesh = [] {
        MeshBuilder b;
        for (int i = 0; i < 6; ++i) {
            // A beam flat on the ground from the origin along +z, stood up along +y, then fanned out.
            b.Mark().Quad({0, 0, 0.5f}, {0.12f, 1.0f}, glm::vec4(1.0f, 0.92f, 0.45f, 0.9f));
            // Read right to left: stand the beam up, lean it about z by -30° to 30° in steps of
            // 12°, then turn it about y in steps of 30°. The last beam, i = 5, leans 30° and is
            // turned 150°.
            b.Transform(glm::rotate(glm::mat4(1.0f), glm::pi<float>() * float(i) / 6.0f, glm::vec3(0, 1, 0)) *
                        glm::rotate(glm::mat4(1.0f), glm::radians(-30.0f + 12.0f * float(i)), glm::vec3(0, 0, 1)) *
                        glm::rotate(glm::mat4(1.0f), glm::radians(-90.0f), glm::vec3(1, 0, 0)));
        }
        return b.Build("HiveRays");
    }();
    return mesh;
}

std::shared_ptr<Mesh> DropMesh() {
    static const std::shared_ptr<Mesh> mesh =
        MeshBuilder().Ellipsoid({0, 0, 0}, {0.18f, 0.24f, 0.18f}, 6, 3, glm::vec4(0.45f, 0.75f, 1.0f, 1)).Build("Drop");
    return mesh;
}

}  // namespace

std::shared_ptr<Mesh> BuildingModel::MeshFor(const std::string& model) {
    static std::map<std::string, std::shared_ptr<Mesh>> cache;
    auto it = cache.find(model);
    // Testing for the entry rather than for a non-null mesh means an unknown name is also built
    // only once.
    if (it == cache.end()) it = cache.emplace(model, Build(model)).first;
    return it->second;
}

void BuildingModel::Draw(IRenderer& r) {
    // The name may be changed at run time; the next draw picks up the new mesh.
    if (builtFor_ != model || !mesh_) {
        mesh_ = MeshFor(model);
        builtFor_ = model;
    }
    if (!mesh_) return;
    if (r.isNull()) return r.DrawMesh(*mesh_, *VisualAssets::Get().lit, glm::mat4(1.0f));  // counts only
    // The scale sits right of the object's matrix, so it enlarges the mesh about the object's
    // origin and leaves child objects alone.
    r.DrawMesh(*mesh_, *VisualAssets::Get().lit,
               object().localToWorld() * glm::scale(glm::mat4(1.0f), glm::vec3(scale)));
}

// A full turn takes 14.4 s. Wrapping at 360 keeps the angle small, so it does not lose precision
// over a long run.
void HiveRaysVisual::LateFrameUpdate() { spin_ = std::fmod(spin_ + 25.0f * Time::deltaTime(), 360.0f); }

void HiveRaysVisual::Draw(IRenderer& r) {
    const glm::mat4 m =
        object().localToWorld() * glm::rotate(glm::mat4(1.0f), glm::radians(spin_), glm::vec3(0, 1, 0));
    r.DrawMesh(*RaysMesh(), *VisualAssets::Get().wings, m);
}

void WaterSprayVisual::LateFrameUpdate() { time_ += Time::deltaTime(); }

void WaterSprayVisual::Draw(IRenderer& r) {
    // The count is held between 0 and 64, so a negative or huge setting does no harm, and zero
    // leaves before an empty draw.
    const int n = std::max(0, std::min(drops, 64));
    if (n == 0) return;
    std::vector<glm::mat4> m(static_cast<std::size_t>(n));
    const glm::mat4 base = object().localToWorld();
    for (int i = 0; i < n; ++i) {
        // Each drop flies its arc in 1.2 s, the drops evenly spread over it and fanned a little sideways.
        const float u = std::fmod(time_ / 1.2f + float(i) / float(n), 1.0f);
        // The factor cycles through -2, 0, 2, -1, 1 from drop to drop and grows with u, so the
        // drops leave one point and end up to 0.7 units aside.
        const float side = (float((i * 7) % 5) - 2.0f) * 0.35f * u;
        // The parabola peaks at `height` halfway, and the second term starts the drop 0.3 up and
        // fades to 0 on landing. With the defaults, drop 7 of 14 at time 0 has u 0.5 and sits at
        // (0.35, 3.15, 2.5).
        const glm::vec3 p(side, height * 4.0f * u * (1.0f - u) + 0.3f * (1.0f - u), reach * u);
        m[std::size_t(i)] = base * glm::translate(glm::mat4(1.0f), p);
    }
    r.DrawMeshInstanced(*DropMesh(), *VisualAssets::Get().lit, m.data(), n);
}

}  // namespace zumbra::game
