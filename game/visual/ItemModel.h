#pragma once
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/render/Mesh.h"

namespace zumbra::game {

// The model of a small island object, drawn at its object's placement (the rules move, spin and
// scale that object). Templates in content/templates name the model:
//   "Key"          golden key standing up, for a key lying on an island
//   "PadlockKey"   the same key along +x (tip at the origin), sliding into a padlock and turning
//   "Padlock"      padlock on an island; "LockMarker" the big padlock over a key-locked edge —
//                  both in the modelling tool's axes (z up), as their spin turns them upright
//   "GiftBox"      a gift's body (its bottom 2 units below the object), "GiftLidFront",
//                  "GiftLidBack" its lid halves from their hinge (z up, like the padlocks)
//   "ChestBody", "ChestLid" a chest turned round (keyhole towards +z) and its lid from the hinge
//   "CageBase", "CageCover" a cage's floor and the bars with the dome that lift off
//   "CageBee", "BeeWing" a small bee shut in a cage and one of its wings (from the shoulder)
//   "TutorialArrow" the bobbing arrow over what the bee arrow points at
// Unknown names draw nothing.
class ItemModel : public Behaviour {
public:
    std::string model = "Key";
    float scale = 1.0f;

    static std::shared_ptr<Mesh> MeshFor(const std::string& model);
    void Draw(IRenderer& r) override;

private:
    std::shared_ptr<Mesh> mesh_;
    std::string builtFor_;
};

// A soft round shadow on the ground under an object. Under a GameItem or a Gift it takes the
// shadow colour (and so the fade) their rules keep; otherwise it shows `color`.
class RoundShadowVisual : public Behaviour {
public:
    glm::vec4 color{1.0f, 1.0f, 1.0f, 0.5f};
    float radius = 1.0f;

    void Draw(IRenderer& r) override;
};

}  // namespace zumbra::game
