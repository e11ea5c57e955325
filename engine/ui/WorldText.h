#pragma once
#include <glm/glm.hpp>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/render/Mesh.h"
#include "engine/ui/UIAtlas.h"

namespace zumbra {

// Rich text floating in the world, always facing the camera (amount labels over vaults). Sized by
// `fontSize` world units per em times the object's scale; centred on the object.
class WorldText : public Behaviour {
public:
    std::string text;
    float fontSize = 2.0f;
    glm::vec4 color{1.0f};
    glm::vec4 outlineColor{0.25f, 0.14f, 0.05f, 0.85f};  // alpha 0 = none
    int alignment = 1;
    bool visible = true;

    void SetText(std::string t) { text = std::move(t); }
    void Draw(IRenderer& r) override;
    const Mesh& mesh() {
        Rebuild();
        return mesh_;
    }

private:
    void Rebuild();
    Mesh mesh_;
    std::string built_;
    glm::vec4 builtColor_{-1.0f}, builtOutline_{-1.0f};
    int builtAlign_ = -1;
    TextBlock block_;
};

}  // namespace zumbra
