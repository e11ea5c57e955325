/*
 * Builds screen pieces in two steps: Frame creates the object with its placement, then AddImage or
 * AddText attaches a graphic to that same object. Each returns the new behaviour for further
 * setup.
 */
#pragma once
// Small builders of the game's screen pieces: a frame at an anchor, an image, a text.
#include <glm/glm.hpp>

#include "engine/core/Scene.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectFrame.h"

namespace zumbra::game::ui {

inline RectFrame* Frame(Scene& s, const char* name, SceneObject* parent, glm::vec2 anchor, glm::vec2 size,
                        glm::vec2 pos, glm::vec2 pivot = glm::vec2(0.5f)) {
    SceneObject* o = s.CreateObject(name, parent);
    auto* f = o->AddBehaviour<RectFrame>();
    f->SetAnchored(anchor, size, pos, pivot);
    return f;
}

// The image ignores raycasts unless asked otherwise, so decoration does not take presses meant for
// a button.
inline Image* AddImage(RectFrame* f, const char* sprite, glm::vec4 color, bool raycast = false) {
    auto* i = f->object().AddBehaviour<Image>();
    i->sprite = sprite;
    i->color = color;
    i->raycastTarget = raycast;
    return i;
}

inline Text* AddText(RectFrame* f, float size, int align, glm::vec4 color = glm::vec4(1.0f)) {
    auto* t = f->object().AddBehaviour<Text>();
    t->fontSize = size;
    t->alignment = align;
    t->color = color;
    // Texts built here share one shadow; change it on the returned Text if needed.
    t->shadowColor = {0.1f, 0.08f, 0.2f, 0.45f};
    t->shadowOffset = {0, -4};
    return t;
}

}  // namespace zumbra::game::ui
