#pragma once
#include <glm/glm.hpp>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/ui/UIAtlas.h"

namespace zumbra {

class UIBatch;

// Something a canvas draws inside its object's RectFrame. `tint` is the button transition's
// multiplier, kept apart from the authored colour.
class Graphic : public Behaviour {
public:
    glm::vec4 color{1.0f};
    bool raycastTarget = true;
    glm::vec4 tint{1.0f};

    float alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
    // Appends this graphic's quads; `m` maps local units (rect's origin at the pivot) to screen pixels.
    virtual void Build(UIBatch& batch, const glm::mat3& m, const glm::vec4& rect, float pixelScale) = 0;
};

// A sprite of the UI atlas (plain, 9-sliced or radially filled) in a colour.
class Image : public Graphic {
public:
    enum class Fill { None, Radial360, Horizontal, Vertical };
    std::string sprite = "white";
    Fill fill = Fill::None;
    float fillAmount = 1.0f;    // 0..1
    bool fillClockwise = true;  // radial fills start at the top
    bool preserveAspect = false;

    void Build(UIBatch& batch, const glm::mat3& m, const glm::vec4& rect, float pixelScale) override;

private:
    // The atlas's sprite for `sprite` as last looked up (the atlas never changes once made).
    const Sprite* found_ = nullptr;
    std::string foundFor_;
};

// Rich text (`<br>`, `<sprite index=N>`) in the UI font.
class Text : public Graphic {
public:
    std::string text;
    float fontSize = 40.0f;     // canvas units of the em
    int alignment = 1;          // 0 left, 1 centre, 2 right
    int verticalAlignment = 1;  // 0 top, 1 middle, 2 bottom
    float lineSpacing = 1.0f;
    glm::vec4 shadowColor{0, 0, 0, 0};  // alpha 0 = no shadow
    glm::vec2 shadowOffset{2.0f, -3.0f};

    Text() { raycastTarget = false; }
    void SetText(std::string t) { text = std::move(t); }
    // Size of the laid-out text in canvas units.
    glm::vec2 PreferredSize();
    void Build(UIBatch& batch, const glm::mat3& m, const glm::vec4& rect, float pixelScale) override;

private:
    void Relayout();
    TextBlock block_;
    std::string laidText_;
    float laidSize_ = -1, laidSpacing_ = -1;
    int laidAlign_ = -1;
};

}  // namespace zumbra
