/*
 * Mirrors a UIInventory into UI frames, matching slots to items by index. Build makes the canvas,
 * the safe area, a root frame and the hidden slot frames, then gives the inventory a function that
 * turns world points into the root frame's coordinates. LateFrameUpdate then copies visibility,
 * position, scale and alpha from items to frames, and calls SetIcon to rebuild a slot's images
 * when its icon index differs.
 */
#include "game/visual/InventoryBarVisual.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectFrame.h"
#include "engine/ui/SafeAreaFitter.h"
#include "game/ui/UIFrames.h"
#include "game/ui/UIInventory.h"

namespace zumbra::game {

using ui::AddImage;
using ui::Frame;

InventoryBarVisual* InventoryBarVisual::Build(Scene& s, UIInventory* bar) {
    // A canvas of its own over the heads-up display, with the same reference size and safe area.
    SceneObject* canvas = s.CreateObject("InventoryCanvas", bar ? &bar->object() : nullptr);
    canvas->AddBehaviour<Canvas>()->referenceResolution = {1080, 1920};
    SceneObject* safe = s.CreateObject("SafeArea", canvas);
    safe->AddBehaviour<RectFrame>()->SetStretch();
    safe->AddBehaviour<SafeAreaFitter>();
    RectFrame* root = Frame(s, "InventoryBar", safe, {0, 1}, {100, 100}, {110, -440});
    auto* v = root->object().AddBehaviour<InventoryBarVisual>();
    v->bar = bar;
    v->root_ = root;
    for (std::size_t i = 0; i < v->slots_.size(); ++i) {
        RectFrame* f = Frame(s, "Slot", &root->object(), {0.5f, 0.5f}, {120, 120}, {0, 0});
        v->slots_[i].frame = f;
        f->object().SetActive(false);
    }
    if (bar) {
        Ref<RectFrame> r(root);
        // The inventory keeps this function, so the frame is held by a Ref and checked at each
        // call; without a frame or a camera the result is (0, 0). The scene is captured by plain
        // reference and must outlive the function.
        bar->worldToBar = [r, &s](const glm::vec3& world) -> glm::vec2 {
            Engine* e = s.engine();
            Camera* cam = e ? e->mainCamera() : nullptr;
            RectFrame* f = r.get();
            if (!cam || !f) return glm::vec2(0.0f);
            const glm::vec3 p = cam->WorldToScreenPoint(world);
            return f->ScreenToLocal({p.x, p.y});
        };
    }
    return v;
}

void InventoryBarVisual::SetIcon(Slot& slot, int iconIndex) {
    slot.iconIndex = iconIndex;
    SceneObject& o = slot.frame->object();
    // The loop runs over a copy of the child list, because Destroy may change the list itself.
    for (SceneObject* c : std::vector<SceneObject*>(o.children())) o.scene().Destroy(c);
    slot.images.clear();
    Scene& s = o.scene();
    auto add = [&](RectFrame* f, const char* sprite, glm::vec4 color) {
        // The original alpha is kept beside the image, since LateFrameUpdate overwrites the one in
        // the image.
        slot.images.push_back({Ref<Image>(AddImage(f, sprite, color)), color.a});
    };
    add(Frame(s, "Back", &o, {0.5f, 0.5f}, {116, 116}, {0, 0}), "circle", {0.18f, 0.16f, 0.32f, 0.6f});
    add(Frame(s, "Rim", &o, {0.5f, 0.5f}, {116, 116}, {0, 0}), "ring", {1.0f, 0.85f, 0.35f, 0.9f});
    const glm::vec4 gold(1.0f, 0.8f, 0.2f, 1.0f), goldDark(0.86f, 0.55f, 0.08f, 1.0f);
    if (iconIndex == 1) {
        RectFrame* key = Frame(s, "Key", &o, {0.5f, 0.5f}, {100, 100}, {0, 0});
        // The parts below are children of this frame, so the one tilt turns the whole key.
        key->rotation = -35.0f;
        add(Frame(s, "Bow", &key->object(), {0.5f, 0.5f}, {46, 46}, {0, 20}), "ring", gold);
        add(Frame(s, "Bow2", &key->object(), {0.5f, 0.5f}, {40, 40}, {0, 20}), "ring", gold);
        add(Frame(s, "Shaft", &key->object(), {0.5f, 0.5f}, {11, 50}, {0, -16}), "white", gold);
        add(Frame(s, "Bit1", &key->object(), {0.5f, 0.5f}, {18, 9}, {12, -36}), "white", goldDark);
        add(Frame(s, "Bit2", &key->object(), {0.5f, 0.5f}, {14, 8}, {10, -24}), "white", goldDark);
    } else {
        add(Frame(s, "Icon", &o, {0.5f, 0.5f}, {80, 80}, {0, 0}), iconIndex == 0 ? "star" : "hex", gold);
    }
}

void InventoryBarVisual::LateFrameUpdate() {
    UIInventory* b = bar.get();
    if (!b) return;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        RectFrame* f = slot.frame.get();
        if (!f) continue;
        const UIInventoryItem& item = b->items[i];
        const bool show = item.state != UIInventoryItemState::Unused && item.visible;
        if (f->object().activeSelf() != show) f->object().SetActive(show);
        if (!show) continue;
        // A new slot starts at -1, so an item with index 0 or more gets its images when it first
        // shows.
        if (slot.iconIndex != item.iconIndex) SetIcon(slot, item.iconIndex);
        f->anchoredPosition = item.position;
        f->scale = glm::vec2(item.scale);
        // Starting from the stored alpha keeps fades from building up: the backing at 0.6 with an
        // item alpha of 0.5 shows at 0.3 every frame.
        for (auto& [img, a] : slot.images)
            if (Image* im = img.get()) im->color.a = a * item.alpha;
    }
}

}  // namespace zumbra::game
