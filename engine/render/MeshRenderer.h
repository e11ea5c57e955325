#pragma once
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/physics/Bounds.h"
#include "engine/render/Mesh.h"

namespace zumbra {

class IRenderer;

// Draws one mesh with one material at its object's placement while the object is active.
class MeshRenderer : public Behaviour {
public:
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    bool visible = true;

    Bounds bounds() const;  // world space; readable while inactive
    void Draw(IRenderer& r) override;
};

}  // namespace zumbra
