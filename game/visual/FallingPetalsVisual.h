#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace zumbra::game {

class FlowersManager;

// The petals falling off eaten flowers: the live petals of every flower type's two petal
// renderers, one instanced draw per renderer with its petal mesh and material.
class FallingPetalsVisual : public Behaviour {
public:
    Ref<FlowersManager> flowers;

    void Draw(IRenderer& r) override;
};

}  // namespace zumbra::game
