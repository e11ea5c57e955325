/*
 * Draws a simple model chosen by the kind name, building each kind's mesh on first use and sharing
 * it between all instances. A windmill is drawn in two parts: the fixed tower from the cache and
 * the blades as a second mesh, turned by an angle that LateFrameUpdate advances. Changing the kind
 * takes effect at the next draw, since the lookup is made there each time. Fronts face -z.
 */
#include "game/visual/BuildingPlaceholder.h"

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <map>

#include "engine/core/Time.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/Renderer.h"
#include "game/visual/VisualAssets.h"

namespace zumbra::game {

namespace {

const glm::vec4 kWood(0.62f, 0.4f, 0.22f, 1), kDarkWood(0.42f, 0.26f, 0.14f, 1),
    kHoney(1.0f, 0.74f, 0.16f, 1), kDark(0.2f, 0.14f, 0.1f, 1), kWhite(0.96f, 0.95f, 0.9f, 1),
    kRed(0.9f, 0.25f, 0.3f, 1), kGold(1.0f, 0.8f, 0.2f, 1), kStone(0.7f, 0.7f, 0.74f, 1),
    kRoof(0.85f, 0.35f, 0.25f, 1), kBlue(0.35f, 0.6f, 0.95f, 1);

std::shared_ptr<Mesh> Build(const std::string& kind) {
    MeshBuilder b;
    if (kind == "Hive") {
        for (int i = 0; i < 5; ++i) {
            // The radii run 2.6, 2.3, 2.0, 1.7 and then 0.8: the last ring is pulled in by a
            // further 0.6 so that it stays inside the dome placed at y 4.5.
            const float r = 2.6f - 0.3f * float(i) - (i == 4 ? 0.6f : 0.0f);
            b.Cylinder({0, 0.9f * float(i), 0}, r, r - 0.25f, 0.9f, 12,
                       i % 2 ? kHoney : glm::vec4(0.95f, 0.64f, 0.1f, 1));
        }
        b.Ellipsoid({0, 4.5f, 0}, {1.3f, 0.6f, 1.3f}, 10, 5, kHoney);
        b.Ellipsoid({0, 0.8f, -2.3f}, {0.6f, 0.5f, 0.3f}, 8, 4, kDark);
    } else if (kind == "Windmill") {
        b.Cylinder({0, 0, 0}, 2.0f, 1.2f, 7.0f, 8, kWhite);
        b.Cylinder({0, 7.0f, 0}, 1.6f, 0.0f, 2.2f, 8, kRoof);
        b.Box({0, 1.0f, -1.85f}, {1.0f, 2.0f, 0.3f}, kDarkWood);
    } else if (kind == "UpgradeBuilding") {
        b.Box({0, 2.0f, 0}, {6.0f, 4.0f, 5.0f}, kWhite);
        b.Cylinder({0, 4.0f, 0}, 4.3f, 0.0f, 3.0f, 4, kRoof);
        b.Box({0, 1.3f, -2.55f}, {1.6f, 2.6f, 0.2f}, kDarkWood);
        b.Box({-1.9f, 2.5f, -2.55f}, {1.0f, 1.0f, 0.2f}, kBlue)
            .Box({1.9f, 2.5f, -2.55f}, {1.0f, 1.0f, 0.2f}, kBlue);
    } else if (kind == "SwarmHive") {
        b.HexPrism({0, 1.5f, 0}, 2.6f, 3.0f, 1, kHoney, glm::vec4(1.0f, 0.82f, 0.3f, 1));
        b.HexPrism({0, 3.4f, 0}, 2.0f, 0.8f, 1, kDarkWood, kWood);
        b.Ellipsoid({0, 1.2f, -2.2f}, {0.6f, 0.5f, 0.3f}, 8, 4, kDark);
    } else if (kind == "Chest") {
        b.Box({0, 0.8f, 0}, {3.0f, 1.6f, 2.0f}, kWood, kDarkWood);
        b.Box({0, 1.9f, 0}, {3.1f, 0.6f, 2.1f}, kDarkWood);
        // The clasp spans y 1.05 to 1.75, across the seam at 1.6 where the lid meets the chest. It
        // reaches z -1.11, past the lid's front at -1.05, so it stays visible.
        b.Box({0, 1.4f, -1.06f}, {0.5f, 0.7f, 0.1f}, kGold);
    } else if (kind == "Gift") {
        b.Box({0, 1.0f, 0}, {2.0f, 2.0f, 2.0f}, kRed);
        // The bands are 0.04 larger than the box, so they stand 0.02 proud of its faces instead of
        // sharing them.
        b.Box({0, 1.0f, 0}, {2.04f, 2.04f, 0.4f}, kGold).Box({0, 1.0f, 0}, {0.4f, 2.04f, 2.04f}, kGold);
        b.Ellipsoid({-0.45f, 2.2f, 0}, {0.5f, 0.3f, 0.25f}, 8, 4, kGold)
            .Ellipsoid({0.45f, 2.2f, 0}, {0.5f, 0.3f, 0.25f}, 8, 4, kGold);
    } else if (kind == "Cage") {
        b.Cylinder({0, 0, 0}, 2.2f, 2.2f, 0.3f, 10, kDarkWood);
        for (int i = 0; i < 10; ++i) {
            // Ten bars, 36° apart on a circle of radius 2, run from the floor's top at y 0.3 to
            // the roof's lower edge at 3.7.
            const float a = glm::two_pi<float>() * float(i) / 10.0f;
            b.Cylinder({2.0f * std::cos(a), 0.3f, 2.0f * std::sin(a)}, 0.1f, 0.1f, 3.4f, 4, kStone);
        }
        b.Cylinder({0, 3.7f, 0}, 2.2f, 0.3f, 0.8f, 10, kDarkWood);
    } else if (kind == "Padlock") {
        b.Box({0, 1.2f, 0}, {2.2f, 1.8f, 0.8f}, kGold);
        b.Cylinder({-0.65f, 2.1f, 0}, 0.18f, 0.18f, 1.0f, 5, kStone)
            .Cylinder({0.65f, 2.1f, 0}, 0.18f, 0.18f, 1.0f, 5, kStone);
        // The width 1.66 is the 1.3 between the uprights' centres plus a radius of 0.18 at each
        // end, so the bar finishes flush with them.
        b.Box({0, 3.1f, 0}, {1.66f, 0.36f, 0.36f}, kStone);
        b.Ellipsoid({0, 1.2f, -0.42f}, {0.22f, 0.3f, 0.05f}, 6, 3, kDark);
    } else if (kind == "Exit") {
        b.Box({-3.0f, 3.0f, 0}, {1.2f, 6.0f, 1.2f}, kStone).Box({3.0f, 3.0f, 0}, {1.2f, 6.0f, 1.2f}, kStone);
        b.Box({0, 6.4f, 0}, {7.6f, 1.0f, 1.4f}, kStone);
        // The pillars' inner faces are at x -2.4 and 2.4, so a panel 4.8 wide fills the gateway
        // exactly.
        b.Box({0, 3.0f, 0}, {4.8f, 6.0f, 0.2f}, glm::vec4(0.55f, 0.85f, 1.0f, 1));
    } else if (kind == "ConstructionSite") {
        b.Box({0, 0.15f, 0}, {7.0f, 0.3f, 7.0f}, kWood);
        for (float x : {-3.0f, 3.0f})
            for (float z : {-3.0f, 3.0f}) b.Box({x, 2.0f, z}, {0.4f, 4.0f, 0.4f}, kDarkWood);
        b.Box({0, 4.0f, -3.0f}, {6.6f, 0.3f, 0.3f}, kDarkWood)
            .Box({0, 4.0f, 3.0f}, {6.6f, 0.3f, 0.3f}, kDarkWood);
        b.Box({-1.5f, 0.8f, 0.5f}, {2.0f, 1.0f, 1.2f}, kStone)
            .Box({1.6f, 0.5f, -1.0f}, {1.4f, 0.4f, 2.8f}, kWood);
    } else {
        // Any other name gets a crate, so this Build gives every kind some shape.
        b.Box({0, 1.0f, 0}, {2.0f, 2.0f, 2.0f}, kWood, kDarkWood);
    }
    return b.Build(kind);
}

// Kept apart from the tower so that the blades can turn through a matrix alone, with their hub at
// the mesh's origin.
std::shared_ptr<Mesh> Blades() {
    static const std::shared_ptr<Mesh> mesh = [] {
        MeshBuilder b;
        for (int i = 0; i < 4; ++i) {
            b.Mark()
                .Box({0, 2.4f, 0}, {0.9f, 4.2f, 0.15f}, kWhite)
                .Box({0.2f, 2.4f, -0.05f}, {0.15f, 4.4f, 0.2f}, kDarkWood);
            b.Transform(glm::rotate(glm::mat4(1.0f), glm::half_pi<float>() * float(i), glm::vec3(0, 0, 1)));
        }
        b.Ellipsoid({0, 0, 0}, {0.45f, 0.45f, 0.45f}, 8, 4, kDarkWood);
        return b.Build("WindmillBlades");
    }();
    return mesh;
}

}  // namespace

std::shared_ptr<Mesh> BuildingPlaceholder::MeshFor(const std::string& kind) {
    static std::map<std::string, std::shared_ptr<Mesh>> cache;
    // Indexing adds an empty entry for a new kind, which the next line fills through the
    // reference.
    auto& m = cache[kind];
    if (!m) m = Build(kind);
    return m;
}

void BuildingPlaceholder::LateFrameUpdate() {
    // The angle advances for every kind, though Draw uses it only for the windmill. A negative
    // speed turns the blades backwards and the angle then stays above -360.
    bladeAngle_ = std::fmod(bladeAngle_ + bladeSpeed * Time::deltaTime(), 360.0f);
}

void BuildingPlaceholder::Draw(IRenderer& r) {
    const VisualAssets& a = VisualAssets::Get();
    const glm::mat4 base = object().localToWorld() * glm::scale(glm::mat4(1.0f), glm::vec3(scale));
    r.DrawMesh(*MeshFor(kind), *a.lit, base);
    if (kind == "Windmill") {
        // The blades spin about their own hub first and are then moved to 6.2 up and 1.9 in front.
        // The offset is inside the scale: at scale 2 the hub sits 12.4 up. The tower's radius
        // there is about 1.3, which leaves the blades clear of the wall.
        const glm::mat4 hub = base * glm::translate(glm::mat4(1.0f), glm::vec3(0, 6.2f, -1.9f)) *
                              glm::rotate(glm::mat4(1.0f), glm::radians(bladeAngle_), glm::vec3(0, 0, 1));
        r.DrawMesh(*Blades(), *a.lit, hub);
    }
}

}  // namespace zumbra::game
