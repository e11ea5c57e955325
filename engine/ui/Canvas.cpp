/*
 * Lays a tree of UI objects out in screen space, collects its quads into one mesh and turns
 * pointer events into button presses. Walk fills the batch and the hit list in the same pass, so
 * HitTest answers for the last layout. BuildBatch must therefore run before a hit test: Draw calls
 * it, and LayOutUndrawn catches canvases that were not drawn. Pointer handling is shared by an
 * engine's canvases: the highest sortOrder is asked first, and the first graphic hit ends the
 * search.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectFrame.h"
#include "engine/ui/UIAtlas.h"

namespace zumbra {

void UIBatch::Clear() {
    mesh_.positions.clear();
    mesh_.uvs.clear();
    mesh_.colors.clear();
    mesh_.indices.clear();
}

// `uv` holds two opposite corners, (x, y) and (z, w), not a corner and a size as the layout rects
// do. With 4 vertices already in the mesh, the new indices are 4 5 6 4 6 7.
void UIBatch::Quad(const glm::vec2 p[4], const glm::vec4& uv, const glm::vec4& c) {
    const auto base = std::uint32_t(mesh_.positions.size());
    for (int i = 0; i < 4; ++i) mesh_.positions.emplace_back(p[i], 0.0f);
    // One element at a time: a range insert takes its slow path for every quad.
    mesh_.uvs.emplace_back(uv.x, uv.y);
    mesh_.uvs.emplace_back(uv.z, uv.y);
    mesh_.uvs.emplace_back(uv.z, uv.w);
    mesh_.uvs.emplace_back(uv.x, uv.w);
    for (int i = 0; i < 4; ++i) mesh_.colors.push_back(c);
    for (const std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) mesh_.indices.push_back(base + k);
}

void UIBatch::Triangle(const glm::vec2 p[3], const glm::vec2 uv[3], const glm::vec4& c) {
    const auto base = std::uint32_t(mesh_.positions.size());
    for (int i = 0; i < 3; ++i) {
        mesh_.positions.emplace_back(p[i], 0.0f);
        mesh_.uvs.push_back(uv[i]);
        mesh_.colors.push_back(c);
    }
    mesh_.indices.insert(mesh_.indices.end(), {base, base + 1, base + 2});
}

float Canvas::FitScale(glm::vec2 screen, glm::vec2 reference) {
    if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1.0f;
    const float baseRatio = reference.x / reference.y;
    // With a 1080 x 1920 reference (0.5625), a 720 x 1600 screen (0.45) fits the width: 720 / 1080
    // = 0.667. A 1536 x 2048 screen (0.75) fits the height: 2048 / 1920 = 1.067.
    return baseRatio > screen.x / screen.y ? screen.x / reference.x : screen.y / reference.y;
}

void Canvas::UpdateScale() {
    if (!autoScale) return;
    if (Engine* e = scene().engine())
        scaleFactor = FitScale({float(e->screenWidth()), float(e->screenHeight())}, referenceResolution);
}

glm::mat3 Canvas::CanvasToScreen() const {
    glm::mat3 m(1.0f);
    m[0][0] = m[1][1] = scaleFactor;
    return m;
}

glm::vec4 Canvas::CanvasRect() const {
    const Engine* e = object().scene().engine();
    const float w = e ? float(e->screenWidth()) : referenceResolution.x;
    const float h = e ? float(e->screenHeight()) : referenceResolution.y;
    const float s = scaleFactor > 0 ? scaleFactor : 1.0f;
    return {0, 0, w / s, h / s};
}

void Canvas::OnCreate() {
    UpdateScale();
    hookEngine_ = scene().engine();
    if (hookEngine_) {
        Engine* e = hookEngine_;
        hookId_ = e->AddInputHook([e] { Canvas::ProcessPointers(*e); });
    }
}

void Canvas::OnDestroy() {
    if (hookEngine_ && hookId_ >= 0 && Engine::Current() == hookEngine_)
        hookEngine_->RemoveInputHook(hookId_);
    hookId_ = -1;
}

void Canvas::FrameUpdate() {
    UpdateScale();
}

void Canvas::Index(SceneObject& o, std::uint32_t parent) {
    for (SceneObject* c : o.children()) {
        if (c->Get<Canvas>()) continue;  // a nested canvas draws itself
        const auto at = std::uint32_t(nodes_.size());
        // `end` is unknown until the subtree is appended, so it starts at 0 and is set after the
        // recursion, through the index because growing `nodes_` can move its elements.
        nodes_.push_back({c, c->Get<RectFrame>(), parent, 0, std::uint32_t(nodeGraphics_.size()), 0});
        for (auto& b : c->behaviours())
            if (auto* g = dynamic_cast<Graphic*>(b.get()); g && g->alive()) nodeGraphics_.push_back(g);
        nodes_[at].graphicsEnd = std::uint32_t(nodeGraphics_.size());
        Index(*c, at);
        nodes_[at].end = std::uint32_t(nodes_.size());
    }
}

void Canvas::Walk(const glm::mat3& rootToScreen, const glm::vec4& rootRect) {
    const Scene& scene = object().scene();
    // The index holds raw pointers, so it is valid only for the scene and structure version it was
    // built from.
    if (indexedScene_ != &scene || indexedVersion_ != scene.structureVersion()) {
        nodes_.clear();
        nodeGraphics_.clear();
        Index(object(), kRoot);
        placed_.resize(nodes_.size());
        indexedScene_ = &scene;
        indexedVersion_ = scene.structureVersion();
    }
    for (std::uint32_t i = 0; i < nodes_.size();) {
        const Node& n = nodes_[i];
        SceneObject* c = n.object;
        if (!c->activeSelf() || !c->alive()) {
            // Jumps over the whole subtree: an inactive node 2 whose `end` is 6 continues at node
            // 6. No descendant is visited, so none reads a `placed_` entry left from an earlier
            // walk.
            i = n.end;
            continue;
        }
        const bool top = n.parent == kRoot;
        // Parents come before their children in `nodes_`, so the parent's entry was already
        // written in this walk. An object without an enabled frame takes it over unchanged.
        glm::mat3 m = top ? rootToScreen : placed_[n.parent].first;
        glm::vec4 rect = top ? rootRect : placed_[n.parent].second;
        if (RectFrame* f = n.frame; f && f->enabled()) {
            const RectFrame::Layout l = f->Compute(rect);
            m = m * l.toParent;
            rect = l.rect;
        }
        placed_[i] = {m, rect};
        for (std::uint32_t k = n.graphics; k < n.graphicsEnd; ++k) {
            Graphic* g = nodeGraphics_[k];
            if (!g->alive() || !g->enabled()) continue;
            g->Build(batch_, m, rect, scaleFactor);
            // Hits are kept in drawing order. The inverse brings a screen point into the frame's
            // own space, where a plain rect comparison is enough.
            if (g->raycastTarget) hits_.push_back({g, glm::inverse(m), rect});
        }
        ++i;
    }
}

void Canvas::BuildBatch() {
    if (Engine* e = scene().engine()) builtFrame_ = e->frameCount();
    UpdateScale();
    batch_.Clear();
    hits_.clear();
    Walk(CanvasToScreen(), CanvasRect());
    batch_.mesh().MarkChanged();
    lastQuads_ = batch_.quads();
}

void Canvas::Draw(IRenderer& r) {
    BuildBatch();
    if (batch_.mesh().indices.empty()) return;
    // Each canvas copies the shared UI material once, so setting `_Queue` does not change the
    // order of other canvases.
    if (!material_) material_ = std::make_shared<Material>(*UIAtlas::Get().uiMaterial);
    material_->SetFloat("_Queue", float(sortOrder));
    r.DrawMesh(batch_.mesh(), *material_, glm::mat4(1.0f));
}

Graphic* Canvas::HitTest(const glm::vec2& screen) const {
    // What was drawn last is on top, so the list is searched backwards. State and alpha are read
    // again because they can change after the layout; a fully transparent graphic lets the point
    // through.
    for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
        Graphic* g = it->graphic;
        if (!g->alive() || !g->isActiveAndEnabled() || (g->color.a * g->tint.a) <= 0.0f) continue;
        const glm::vec2 p = glm::vec2(it->inverse * glm::vec3(screen, 1.0f));
        const glm::vec4& r = it->rect;
        if (p.x >= r.x && p.y >= r.y && p.x <= r.x + r.z && p.y <= r.y + r.w) return g;
    }
    return nullptr;
}

namespace {

struct PointerState {
    Engine* engine = nullptr;
    long frame = -1;
    std::unordered_map<int, Ref<Button>> pressed;  // pointers that went down on the UI
};
PointerState pointerState;

// Climbs from the hit graphic to the nearest usable button, so a label inside a button presses it.
// A disabled button is passed over and its ancestors are tried, up to and including the canvas
// object.
Button* ButtonOf(Graphic* g) {
    for (SceneObject* o = &g->object(); o; o = o->parent()) {
        if (auto* b = o->Get<Button>(); b && b->isActiveAndEnabled() && b->interactable) return b;
        if (o->Get<Canvas>()) break;
    }
    return nullptr;
}

}  // namespace

void Canvas::ProcessPointers(Engine& engine) {
    PointerState& st = pointerState;
    if (st.engine != &engine) st = PointerState{&engine, -1, {}};
    // Each canvas with an engine adds its own hook, so this can run several times a frame; the
    // first call does the work and the rest return here.
    if (st.frame == engine.frameCount()) return;
    st.frame = engine.frameCount();
    auto& events = engine.input().pointerEvents();
    if (events.empty()) return;
    LayOutUndrawn(engine);
    std::vector<Canvas*> canvases = engine.FindAll<Canvas>();
    // A switched-off canvas (the heads-up display slid away) is not drawn and takes no pointers.
    std::erase_if(canvases, [](Canvas* c) { return !c->isActiveAndEnabled(); });
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder > b->sortOrder; });
    for (PointerEvent& e : events) {
        if (e.consumed) continue;
        auto it = st.pressed.find(e.id);
        switch (e.phase) {
            case PointerPhase::Down: {
                for (Canvas* c : canvases) {
                    if (Graphic* g = c->HitTest(e.position)) {
                        e.consumed = true;
                        Button* b = ButtonOf(g);
                        if (b) b->SetPressed(true);
                        // Stored even when null: a press on a graphic without a button still
                        // belongs to the UI, so its later Move and Up are consumed too.
                        st.pressed[e.id] = Ref<Button>(b);
                        break;
                    }
                }
                break;
            }
            case PointerPhase::Move:
                if (it != st.pressed.end()) e.consumed = true;
                break;
            case PointerPhase::Up:
            case PointerPhase::Cancel:
                if (it == st.pressed.end()) break;
                e.consumed = true;
                if (Button* b = it->second.get()) {
                    b->SetPressed(false);
                    // Clicks only if the topmost graphic under the release leads to the same
                    // button. Moves do not clear the press, so sliding off and back still clicks;
                    // Cancel only releases.
                    if (e.phase == PointerPhase::Up && b->interactable) {
                        bool inside = false;
                        for (Canvas* c : canvases)
                            if (Graphic* g = c->HitTest(e.position)) {
                                inside = ButtonOf(g) == b;
                                break;
                            }
                        if (inside) b->Click();
                    }
                }
                st.pressed.erase(it);
                break;
        }
    }
}

void Canvas::LayOutUndrawn(Engine& engine) {
    // At frame 10 a canvas built in frame 9 is kept and one built in frame 8 is laid out again.
    // The initial -2 makes a new canvas qualify even at frame 0.
    for (Canvas* c : engine.FindAll<Canvas>())
        if (c->builtFrame_ < engine.frameCount() - 1) c->BuildBatch();
}

namespace {
std::vector<Canvas*> TopFirst(Engine& engine) {
    std::vector<Canvas*> canvases = engine.FindAll<Canvas>();
    std::erase_if(canvases, [](Canvas* c) { return !c->isActiveAndEnabled(); });
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder > b->sortOrder; });
    return canvases;
}
}  // namespace

Button* Canvas::ButtonAt(Engine& engine, const glm::vec2& screen) {
    // A plain graphic on top gives null even with a button beneath it, as a real tap would.
    for (Canvas* c : TopFirst(engine))
        if (Graphic* g = c->HitTest(screen)) return ButtonOf(g);
    return nullptr;
}

std::optional<glm::vec2> Canvas::TapPoint(Engine& engine, std::string_view name) {
    // Laid out now: a face switched since the last frame is where the tap will land.
    for (Canvas* c : engine.FindAll<Canvas>()) c->BuildBatch();
    const glm::vec2 screen(float(engine.screenWidth()), float(engine.screenHeight()));
    for (Button* b : engine.FindAll<Button>()) {
        if (b->object().name() != name || !b->isActiveAndEnabled() || !b->interactable) continue;
        const RectFrame* f = b->object().Get<RectFrame>();
        if (!f) continue;
        const glm::vec4 r = f->LocalRect();
        const glm::vec2 p = glm::vec2(f->ScreenMatrix() * glm::vec3(r.x + r.z * 0.5f, r.y + r.w * 0.5f, 1.0f));
        if (p.x < 0 || p.y < 0 || p.x > screen.x || p.y > screen.y) continue;
        // Rejects a button covered at its centre by something else; if several share the name, the
        // search goes on to the next.
        if (ButtonAt(engine, p) == b) return p;
    }
    return std::nullopt;
}

std::vector<std::string> Canvas::TappableButtons(Engine& engine) {
    for (Canvas* c : engine.FindAll<Canvas>()) c->BuildBatch();
    std::vector<std::string> names;
    for (Canvas* c : TopFirst(engine))
        for (const Hit& h : c->hits_) {
            Button* b = ButtonOf(h.graphic);
            if (!b || std::find(names.begin(), names.end(), b->object().name()) != names.end()) continue;
            if (TapPoint(engine, b->object().name())) names.push_back(b->object().name());
        }
    return names;
}

}  // namespace zumbra
