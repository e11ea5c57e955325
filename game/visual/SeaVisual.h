#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace zumbra::game {

// The sea surface: a 2×2-unit grid (-1..1) on its object, so the water scaler's scale is its
// half size. Waves and sparkle come from the water shader.
class SeaVisual : public Behaviour {
public:
    glm::vec4 color{0.16f, 0.58f, 0.78f, 1.0f};
    void Draw(IRenderer& r) override;
};

}  // namespace zumbra::game
