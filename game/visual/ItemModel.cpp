/*
 * Models small props from simple shapes in code and draws them with their round shadows. Build
 * turns a model name into a mesh, MeshFor keeps the result in a program-wide cache, and
 * ItemModel::Draw asks for it again when the name changes or it has no mesh. RoundShadowVisual
 * scales one shared disc and tints it with the colour of the item or gift on its parent. An
 * unknown name gives a null mesh, which draws nothing.
 */
#include "game/visual/ItemModel.h"

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <map>

#include "engine/render/MeshBuilder.h"
#include "engine/render/Renderer.h"
#include "game/visual/VisualAssets.h"
#include "game/world/Gift.h"
#include "game/world/InteractiveObject.h"

namespace zumbra::game {

namespace {

const glm::vec4 kGold(1.0f, 0.78f, 0.18f, 1), kGoldDark(0.86f, 0.55f, 0.08f, 1), kGoldLight(1.0f, 0.9f, 0.45f, 1),
    kSteel(0.78f, 0.8f, 0.86f, 1), kSteelDark(0.55f, 0.57f, 0.64f, 1), kHole(0.22f, 0.14f, 0.1f, 1),
    kGiftRed(0.92f, 0.26f, 0.33f, 1), kGiftRedDark(0.78f, 0.18f, 0.26f, 1), kOrange(1.0f, 0.55f, 0.1f, 1),
    kYellow(1.0f, 0.85f, 0.25f, 1), kWood(0.62f, 0.4f, 0.22f, 1), kWoodDark(0.42f, 0.26f, 0.14f, 1),
    kInside(0.16f, 0.1f, 0.06f, 1), kBeeBody(1.0f, 0.78f, 0.12f, 1), kBeeStripe(0.16f, 0.12f, 0.1f, 1),
    kWing(0.9f, 0.97f, 1.0f, 1), kIron(0.45f, 0.47f, 0.52f, 1);

// Engine axes (y up) to the modelling tool's axes (z up), for models that their rules stand up
// with a -90° turn about x.
const glm::mat4 kToModelling = glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), glm::vec3(1, 0, 0));

// A bar bent into an arc in the xy plane (facing the camera) from angle a0 to a1 (degrees, 0 = +x).
void Arc(MeshBuilder& b, glm::vec3 center, float radius, float thickness, float depth, float a0, float a1,
         int segments, const glm::vec4& color) {
    const float step = (a1 - a0) / float(segments);
    // Each piece covers its share of the arc at the centre radius, plus 8% so that neighbours
    // overlap there. For the key's bow, 30 degrees at radius 0.6 is 0.314, lengthened to 0.339.
    const float length = glm::radians(std::abs(step)) * radius * 1.08f;
    for (int i = 0; i < segments; ++i) {
        const float a = glm::radians(a0 + step * (float(i) + 0.5f));
        // Mark comes before each piece so that the Transform below moves this box alone and not
        // the pieces already placed. The length lies along y, which the turn by a lays along the
        // arc.
        b.Mark().Box({0, 0, 0}, {thickness, length, depth}, color);
        b.Transform(glm::translate(glm::mat4(1.0f), center + radius * glm::vec3(std::cos(a), std::sin(a), 0)) *
                    glm::rotate(glm::mat4(1.0f), a, glm::vec3(0, 0, 1)));
    }
}

// Bow ring on top, shaft down to the bit at y -1.55.
void KeyParts(MeshBuilder& b) {
    Arc(b, {0, 1.0f, 0}, 0.6f, 0.4f, 0.34f, 0, 360, 12, kGold);
    b.Box({0, 0.34f, 0}, {0.6f, 0.18f, 0.42f}, kGoldDark);
    // The top is at -0.55 + 0.975 = 0.425, inside the lowest part of the bow (about 0.2 to 0.6),
    // so shaft and ring join.
    b.Box({0, -0.55f, 0}, {0.32f, 1.95f, 0.34f}, kGold, kGoldLight);
    b.Box({0.34f, -1.4f, 0}, {0.44f, 0.28f, 0.34f}, kGoldDark);
    b.Box({0.3f, -0.98f, 0}, {0.36f, 0.22f, 0.34f}, kGoldDark);
}

// Body with a keyhole facing -z, shackle above.
void PadlockParts(MeshBuilder& b) {
    b.Box({0, 1.2f, 0}, {2.2f, 1.8f, 0.9f}, kGold, kGoldLight);
    b.Box({0, 0.36f, 0}, {2.3f, 0.16f, 1.0f}, kGoldDark).Box({0, 2.04f, 0}, {2.3f, 0.16f, 1.0f}, kGoldDark);
    Arc(b, {0, 2.3f, 0}, 0.72f, 0.3f, 0.36f, 0, 180, 8, kSteel);
    // The arc ends at y 2.3, above the rim's top at 2.12; these posts run from 2.05 to 2.35 and
    // close the gap.
    b.Box({-0.72f, 2.2f, 0}, {0.3f, 0.3f, 0.36f}, kSteelDark).Box({0.72f, 2.2f, 0}, {0.3f, 0.3f, 0.36f}, kSteelDark);
    // The body's front face is at z -0.45, so both hole shapes are centred at -0.46 to stand out
    // from it.
    b.Ellipsoid({0, 1.35f, -0.46f}, {0.2f, 0.2f, 0.05f}, 8, 3, kHole);
    b.Box({0, 1.05f, -0.46f}, {0.16f, 0.42f, 0.04f}, kHole);
}

void GiftLid(MeshBuilder& b, float side) {
    // side +1: hinge at the front edge, the lid reaching back to the middle; -1 the other half.
    b.Box({0, 0.25f, side * 0.75f}, {3.1f, 0.5f, 1.5f}, kGiftRedDark, kGiftRed);
    b.Box({0, 0.25f, side * 0.75f}, {0.54f, 0.54f, 1.52f}, kGoldDark, kGold);
    b.Box({0, 0.25f, side * 1.37f}, {3.14f, 0.54f, 0.26f}, kGoldDark, kGold);
    b.Ellipsoid({-0.45f, 0.78f, side * 1.3f}, {0.55f, 0.32f, 0.26f}, 8, 4, kGold);
    b.Ellipsoid({0.45f, 0.78f, side * 1.3f}, {0.55f, 0.32f, 0.26f}, 8, 4, kGold);
}

// Names must match exactly. Where a model's origin lies matters as much as its shape, because the
// object turns and scales about it: a lid's origin is its hinge.
std::shared_ptr<Mesh> Build(const std::string& name) {
    MeshBuilder b;
    if (name == "Key") {
        KeyParts(b);
    } else if (name == "PadlockKey") {
        KeyParts(b);
        // Bit along +x ending at the origin: the key slides in along x and turns about it.
        b.Transform(glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), glm::vec3(0, 0, 1)), true);
        // The quarter turn takes (x, y) to (-y, x), so the bit's end near y -1.55 lands near x
        // 1.55, and this shift brings it to the origin. The turn has to come first.
        b.Transform(glm::translate(glm::mat4(1.0f), glm::vec3(-1.55f, 0, 0)), true);
    } else if (name == "Padlock") {
        PadlockParts(b);
        // Takes (x, y, z) to (x, -z, y), so the keyhole faces +y here and -z again after the -90°
        // turn.
        b.Transform(kToModelling, true);
    } else if (name == "LockMarker") {
        PadlockParts(b);
        // The scale acts before the shift: the lower rim's bottom at y 0.28 goes to 0.42, then to
        // -1.08.
        b.Transform(glm::translate(glm::mat4(1.0f), glm::vec3(0, -1.5f, 0)) * glm::scale(glm::mat4(1.0f), glm::vec3(1.5f)),
                    true);
        b.Transform(kToModelling, true);
    } else if (name == "GiftBox") {
        b.Box({0, -0.85f, 0}, {2.8f, 2.3f, 2.8f}, kGiftRed);
        b.Box({0, -0.85f, 0}, {2.84f, 2.34f, 0.5f}, kGold).Box({0, -0.85f, 0}, {0.5f, 2.34f, 2.84f}, kGold);
    } else if (name == "GiftLidFront" || name == "GiftLidBack") {
        GiftLid(b, name == "GiftLidFront" ? 1.0f : -1.0f);
        b.Transform(kToModelling, true);
    } else if (name == "ChestBody") {
        // Front (keyhole) towards +z: the chest stands turned round, its lid hinged at the back.
        b.Box({0, 0.8f, 0}, {3.2f, 1.6f, 2.2f}, kWoodDark, kWood);
        // The dark panel's top, at 1.61, is just above the body's at 1.6, so the solid box looks
        // hollow.
        b.Box({0, 1.58f, 0}, {2.9f, 0.06f, 1.9f}, kInside);
        b.Box({-1.2f, 0.8f, 0}, {0.3f, 1.64f, 2.24f}, kGoldDark).Box({1.2f, 0.8f, 0}, {0.3f, 1.64f, 2.24f}, kGoldDark);
        b.Box({0, 1.2f, 1.12f}, {0.6f, 0.7f, 0.1f}, kGold);
        b.Box({0, 1.15f, 1.18f}, {0.14f, 0.3f, 0.04f}, kHole);
    } else if (name == "ChestLid") {
        // From its hinge (the origin) towards +z.
        b.Box({0, 0.3f, 1.1f}, {3.2f, 0.6f, 2.2f}, kWoodDark, kWood);
        b.Box({-1.2f, 0.3f, 1.1f}, {0.3f, 0.64f, 2.24f}, kGoldDark).Box({1.2f, 0.3f, 1.1f}, {0.3f, 0.64f, 2.24f}, kGoldDark);
        b.Box({0, 0.1f, 2.22f}, {0.6f, 0.4f, 0.1f}, kGold);
    } else if (name == "CageBase") {
        b.Cylinder({0, 0, 0}, 3.6f, 3.4f, 0.5f, 14, kWoodDark);
        b.Cylinder({0, 0.5f, 0}, 3.1f, 3.1f, 0.06f, 14, kWood);
    } else if (name == "CageCover") {
        // Bars and a dome, lifted off as a whole.
        for (int i = 0; i < 14; ++i) {
            const float a = glm::two_pi<float>() * float(i) / 14.0f;
            b.Cylinder({3.3f * std::cos(a), 0.5f, 3.3f * std::sin(a)}, 0.14f, 0.14f, 11.0f, 5, kIron);
        }
        b.Cylinder({0, 5.5f, 0}, 3.45f, 3.45f, 0.3f, 14, kIron, false);
        // An open roof of crossing bars, so the bees inside show from above.
        b.Cylinder({0, 11.3f, 0}, 3.7f, 3.7f, 0.5f, 14, kWoodDark, false);
        b.Ring({0, 11.8f, 0}, 3.1f, 3.7f, 14, kWoodDark);
        for (int i = 0; i < 3; ++i) {
            b.Mark().Box({0, 11.6f, 0}, {7.0f, 0.3f, 0.3f}, kIron);
            // Each bar crosses the centre and reaches both sides, so turns of 0, 60 and 120
            // degrees give six even spokes.
            b.Transform(glm::rotate(glm::mat4(1.0f), glm::pi<float>() * float(i) / 3.0f, glm::vec3(0, 1, 0)));
        }
        b.Ellipsoid({0, 12.0f, 0}, {0.55f, 0.55f, 0.55f}, 8, 4, kGold);
    } else if (name == "CageBee") {
        b.Ellipsoid({0, 0, 0}, {0.9f, 0.75f, 1.2f}, 10, 6, kBeeBody);
        b.Box({0, 0, 0.15f}, {1.66f, 1.4f, 0.28f}, kBeeStripe).Box({0, 0, -0.45f}, {1.5f, 1.24f, 0.24f}, kBeeStripe);
        b.Ellipsoid({0, 0.15f, 1.15f}, {0.55f, 0.55f, 0.5f}, 8, 4, kBeeStripe);
    } else if (name == "BeeWing") {
        b.Ellipsoid({0, 0, 0.6f}, {0.12f, 0.35f, 0.7f}, 8, 3, kWing);
    } else if (name == "TutorialArrow") {
        // A thick arrow pointing down at its tip (the origin), leaning back to face the camera.
        b.Mark().Cylinder({0, -0.25f, 0}, 1.4f, 1.4f, 0.5f, 3, kOrange);
        // The matrices act from right to left: the three-sided prism is stood up to face along z,
        // its +x corner is turned to point down, and the lift by 1.4, its radius, puts that corner
        // at the origin.
        b.Transform(glm::translate(glm::mat4(1.0f), glm::vec3(0, 1.4f, 0)) *
                    glm::rotate(glm::mat4(1.0f), -glm::half_pi<float>(), glm::vec3(0, 0, 1)) *
                    glm::rotate(glm::mat4(1.0f), -glm::half_pi<float>(), glm::vec3(1, 0, 0)));
        b.Box({0, 3.0f, 0}, {0.9f, 1.9f, 0.5f}, kYellow);
        b.Transform(glm::rotate(glm::mat4(1.0f), glm::radians(-35.0f), glm::vec3(1, 0, 0)), true);
    } else {
        return nullptr;
    }
    return b.Build(name);
}

std::shared_ptr<Mesh> ShadowDisc() {
    // The radius is 1, so scaling by the visual's radius gives the shadow's size directly.
    static const std::shared_ptr<Mesh> mesh =
        MeshBuilder().Disc({0, 0, 0}, 1.0f, 20, glm::vec4(0, 0, 0, 1), glm::vec4(0, 0, 0, 0)).Build("ItemShadow");
    return mesh;
}

}  // namespace

std::shared_ptr<Mesh> ItemModel::MeshFor(const std::string& model) {
    static std::map<std::string, std::shared_ptr<Mesh>, std::less<>> cache;
    auto it = cache.find(model);
    // A null result is stored too, so an unknown name is tried once. The cache has no lock, so
    // calls must not overlap between threads.
    if (it == cache.end()) it = cache.emplace(model, Build(model)).first;
    return it->second;
}

void ItemModel::Draw(IRenderer& r) {
    if (!mesh_ || builtFor_ != model) {
        mesh_ = MeshFor(model);
        builtFor_ = model;
    }
    if (!mesh_) return;
    r.DrawMesh(*mesh_, *VisualAssets::Get().lit,
               object().localToWorld() * glm::scale(glm::mat4(1.0f), glm::vec3(scale)));
}

void RoundShadowVisual::Draw(IRenderer& r) {
    // Works on a copy, so the visual's own colour stays as the fallback. A GameItem on the parent
    // goes before a Gift, and its colour is read at each draw, so changes show at once.
    glm::vec4 c = color;
    if (SceneObject* p = object().parent()) {
        if (auto* item = p->Get<GameItem>())
            c = item->shadowColor;
        else if (auto* gift = p->Get<Gift>())
            c = gift->shadowColor;
    }
    if (c.a <= 0.0f) return;
    const glm::mat4 m = object().localToWorld() * glm::scale(glm::mat4(1.0f), glm::vec3(radius));
    r.DrawMeshInstancedColored(*ShadowDisc(), *VisualAssets::Get().shadow, &m, &c, 1);
}

}  // namespace zumbra::game
