#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/render/Mesh.h"

namespace zumbra {
class WorldText;
}

namespace zumbra::game {

// An island's ground: an earth box whose top (at the object's height) is grass in one of the
// island colour sets, going down `depth` units into the sea; a price board with a floating label
// while the island is locked, and a white frame on the water where a locked island will rise.
class IslandVisual : public Behaviour {
public:
    glm::vec2 size{20.0f, 20.0f};  // x and z; 0 = take the BoxCollider's size
    float depth = 24.0f;
    int topSet = 0;       // 0 default, 1 desert, 2 blue, 3 olive
    int topVariant = -1;  // -1 = chosen from the position
    bool locked = false;
    std::string priceText;  // shown while locked, e.g. "10<sprite index=0>" or "4/10<br><sprite index=0>"
    float priceFontSize = 36.0f;  // the sign's font size as its label has it (36 = the full-size sign)
    float waterLevel = -5.0f;

    void OnCreate() override;
    void LateFrameUpdate() override;
    void Draw(IRenderer& r) override;

    WorldText* priceLabel();  // the floating label (created on first use)
    void Rebuild();           // after changing size, set or variant

private:
    void EnsureBuilt();
    std::shared_ptr<Mesh> ground_, outline_;
    SceneObject* label_ = nullptr;
    glm::vec2 builtSize_{-1.0f};
    int builtSet_ = -1, builtVariant_ = -2;
    float builtShown_ = -1.0f;  // how deep the built sides go
};

}  // namespace zumbra::game
