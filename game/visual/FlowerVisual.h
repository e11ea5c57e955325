#pragma once
#include "engine/core/Behaviour.h"

namespace zumbra {
class MeshRenderer;
}

namespace zumbra::game {

// A flower's look, built as children of its object: "Stem" (stem, leaves and the centre; what is
// left when eaten) and "FlowerTop" (the petal head, showing the head model of the remaining
// petal count). flowerType 2 big, 1 middle, else small; the bigger variant is 1.3 times the size.
class FlowerVisual : public Behaviour {
public:
    int flowerType = 0;
    bool isBig = false;
    int petalsShown = -1;  // -1 = all

    void OnCreate() override;
    void LateFrameUpdate() override;

    SceneObject* head();  // the flower's `flowerTop`
    int petalsCount() const;
    void ShowPetals(int n);  // 0 hides the head's mesh

private:
    void EnsureBuilt();
    SceneObject* stem_ = nullptr;
    SceneObject* head_ = nullptr;
    MeshRenderer* headRenderer_ = nullptr;
    int shown_ = -2;
};

}  // namespace zumbra::game
