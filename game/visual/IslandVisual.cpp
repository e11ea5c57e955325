#include "game/visual/IslandVisual.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <utility>

#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/Renderer.h"
#include "engine/ui/WorldText.h"
#include "game/visual/IslandMaterials.h"
#include "game/visual/VisualAssets.h"

namespace zumbra::game {

namespace {
constexpr float kSignFontSize = 2.2f;  // world units per em of a full-size sign (font size 36)

// The bee's ground position, as the ground shader reads it.
const std::string& BeeGroundVector() {
    static const std::string id = "Vector4_28401C60";
    return id;
}
}  // namespace

void IslandVisual::OnCreate() {
    EnsureBuilt();
}

void IslandVisual::Rebuild() {
    builtSize_ = glm::vec2(-1.0f);
}

void IslandVisual::EnsureBuilt() {
    glm::vec2 s = size;
    if (s.x <= 0 || s.y <= 0) {
        if (auto* box = object().Get<Collider>(); box && box->shape == Collider::Shape::Box)
            s = {box->size.x, box->size.z};
        if (s.x <= 0 || s.y <= 0) s = {20.0f, 20.0f};
    }
    int variant = topVariant;
    if (variant < 0) {
        const glm::vec3 p = object().position();
        variant = int(std::abs(std::floor(p.x / 20.0f) * 7 + std::floor(p.z / 20.0f) * 3));
    }
    // Under the sea nothing of the ground shows: its sides stop a little below the water line
    // (whole units, so a bobbing island does not build new meshes).
    const float reach = std::ceil(std::max(0.0f, object().position().y) - waterLevel + 1.0f);
    const float shown = std::clamp(reach, 2.6f, std::max(depth + 0.6f, 2.6f));
    if (ground_ && s == builtSize_ && topSet == builtSet_ && variant == builtVariant_ && shown == builtShown_)
        return;
    builtSize_ = s;
    builtSet_ = topSet;
    builtVariant_ = variant;
    builtShown_ = shown;
    const glm::vec4 top = IslandMaterials::Get().GetIslandTopColor(topSet, variant);
    // Islands that look the same share one mesh, so the renderer draws them together.
    static std::map<std::array<float, 7>, std::pair<std::shared_ptr<Mesh>, std::shared_ptr<Mesh>>> cache;
    const std::array<float, 7> key{s.x, s.y, shown, top.r, top.g, top.b, top.a};
    if (auto it = cache.find(key); it != cache.end()) {
        ground_ = it->second.first;
        outline_ = it->second.second;
        return;
    }
    const glm::vec4 grassSide = glm::vec4(glm::vec3(top) * 0.82f, 1.0f);
    const glm::vec4 earth(0.66f, 0.47f, 0.3f, 1.0f);
    const glm::vec4 earthLow(0.55f, 0.38f, 0.24f, 1.0f);
    MeshBuilder b;
    // Grass slab over an earth body; a tiny inset keeps neighbouring islands' edges readable. The
    // bodies below the slab show only their sides (their tops are under it, their bottoms never
    // face the camera), so nothing hidden is rasterised.
    const float inset = 0.15f;
    const float grass = 0.6f;
    using F = MeshBuilder::BoxFaces;
    b.Box({0, -grass * 0.5f, 0}, {s.x - inset, grass, s.y - inset}, grassSide, top, F::kBoxTop | F::kBoxSides);
    b.Box({0, -grass - 1.0f, 0}, {s.x - inset - 0.3f, 2.0f, s.y - inset - 0.3f}, earth, earth, F::kBoxSides);
    const float low = std::min(depth - 2.0f, shown - 2.0f - grass);  // below the earth's first 2 units
    if (low > 0.01f) {
        // The sides' island-shadow tint is worked out per vertex and is linear in the height only
        // down to 5 below the top: a row of corners there keeps it right.
        const float top = -grass - 2.0f, bottom = top - low, knee = -5.0f;
        const std::pair<float, float> parts[] = {{top, std::max(bottom, knee)}, {std::min(top, knee), bottom}};
        for (const auto& [from, to] : parts)
            if (from - to > 0.01f)
                b.Box({0, (from + to) * 0.5f, 0}, {s.x - inset - 0.6f, from - to, s.y - inset - 0.6f}, earthLow,
                      earthLow, F::kBoxSides);
    }
    ground_ = b.Build("IslandGround");
    MeshBuilder o;
    const float w = 0.5f, hx = s.x * 0.5f - 0.6f, hz = s.y * 0.5f - 0.6f;
    const glm::vec4 white(1.0f);
    o.Quad({0, 0, hz}, {hx * 2 + w, w}, white).Quad({0, 0, -hz}, {hx * 2 + w, w}, white);
    o.Quad({hx, 0, 0}, {w, hz * 2 - w}, white).Quad({-hx, 0, 0}, {w, hz * 2 - w}, white);
    outline_ = o.Build("IslandOutline");
    cache[key] = {ground_, outline_};
}

WorldText* IslandVisual::priceLabel() {
    if (!label_) {
        label_ = scene().CreateObject("PriceLabel", &object());
        auto* t = label_->AddBehaviour<WorldText>();
        t->fontSize = kSignFontSize;
    }
    return label_->Get<WorldText>();
}

void IslandVisual::LateFrameUpdate() {
    if (!locked && !label_) return;
    WorldText* t = priceLabel();
    t->visible = locked && !priceText.empty();
    if (t->text != priceText) t->text = priceText;
    t->fontSize = kSignFontSize * priceFontSize / 36.0f;
    // The label floats over the board at the water line, whatever the box's height is now.
    const glm::vec3 p = object().position();
    label_->SetPosition({p.x, waterLevel + 3.2f, p.z});
}

void IslandVisual::Draw(IRenderer& r) {
    EnsureBuilt();
    const VisualAssets& a = VisualAssets::Get();
    const glm::vec3 p = object().position();
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), p) * glm::mat4_cast(object().rotation());
    // Sunk below the sea: nothing of the ground shows.
    if (p.y > waterLevel - 0.2f) {
        // The bee's soft shadow reaches 2.6 units from its ground position (the ground shader's
        // disc); only islands within that reach take the material that draws it.
        const glm::vec4 bee = r.GetGlobalVector(BeeGroundVector(), glm::vec4(1e6f));
        const float reach = 0.5f * std::max(builtSize_.x, builtSize_.y) + 2.6f;
        const bool underBee = std::abs(bee.x - p.x) < reach && std::abs(bee.z - p.z) < reach;
        r.DrawMesh(*ground_, underBee ? *a.islandGroundUnderBee : *a.islandGround, m);
    }
    if (locked) {
        r.DrawMesh(*outline_, *a.lockedOutline,
                   glm::translate(glm::mat4(1.0f), glm::vec3(p.x, waterLevel + 0.25f, p.z)) *
                       glm::mat4_cast(object().rotation()));
        if (!priceText.empty())
            r.DrawMesh(*a.pricePanelMesh, *a.pricePanel,
                       glm::translate(glm::mat4(1.0f), glm::vec3(p.x, waterLevel + 0.05f, p.z)));
    }
}

}  // namespace zumbra::game
