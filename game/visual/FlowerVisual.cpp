/*
 * Builds a flower's stem and head once, on first need, and afterwards only swaps the head's mesh.
 * ShowPetals applies a petal count at once; a plain write to petalsShown is picked up by the next
 * late update. shown_ holds the count on display, so an unchanged count costs one comparison.
 */
#include "game/visual/FlowerVisual.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "game/visual/VisualAssets.h"

namespace zumbra::game {

void FlowerVisual::OnCreate() {
    EnsureBuilt();
}

int FlowerVisual::petalsCount() const {
    return VisualAssets::Get().Flower(flowerType).petalsCount;
}

void FlowerVisual::EnsureBuilt() {
    if (head_) return;
    const VisualAssets& a = VisualAssets::Get();
    const FlowerTypeLook& look = a.Flower(flowerType);
    const float s = isBig ? 1.3f : 1.0f;
    stem_ = scene().CreateObject("Stem", &object());
    stem_->localScale = glm::vec3(s);
    auto* sr = stem_->AddBehaviour<MeshRenderer>();
    sr->mesh = look.stem;
    sr->material = a.flowers;
    head_ = scene().CreateObject("FlowerTop", &object());
    head_->localPosition = {0, look.headHeight * s, 0};
    head_->localScale = glm::vec3(s);
    head_->SetLocalEulerDegrees({-30.0f, 0, 0});
    headRenderer_ = head_->AddBehaviour<MeshRenderer>();
    headRenderer_->material = a.flowers;
    // head_ is already set here, so the EnsureBuilt call inside ShowPetals returns at once instead
    // of recursing.
    ShowPetals(petalsShown);
}

SceneObject* FlowerVisual::head() {
    return EnsureBuilt(), head_;
}

void FlowerVisual::ShowPetals(int n) {
    EnsureBuilt();
    const FlowerTypeLook& look = VisualAssets::Get().Flower(flowerType);
    if (n < 0 || n > look.petalsCount) n = look.petalsCount;
    petalsShown = n;
    if (n == shown_) return;
    shown_ = n;
    headRenderer_->visible = n > 0;
    // The models start at one petal, so 3 petals use models[2]; the n > 0 test keeps the index
    // from going below zero.
    if (n > 0) headRenderer_->mesh = look.models[std::size_t(n - 1)];
}

void FlowerVisual::LateFrameUpdate() {
    if (petalsShown != shown_) ShowPetals(petalsShown);
}

}  // namespace zumbra::game
