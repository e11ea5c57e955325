/*
 * Keeps a list of titled text sections for the engine context and draws them in a panel over the
 * game. The static calls only change that shared state, and the panel's behaviour picks the
 * changes up in its frame update, so sections and visibility can be set before the panel is
 * installed. While visible, the panel asks each section for fresh text and resizes itself to fit.
 */
#include "apps/zumbra/DebugOverlay.h"

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectFrame.h"

namespace zumbra::app {

namespace {

struct Section {
    int id = 0;
    std::string title;
    DebugOverlay::Lines lines;
};

// Ids start at 1 and are not reused after a removal, so a stale id cannot remove a newer section.
// The installed engine is only compared, not called through.
struct State {
    std::vector<Section> sections;
    int nextId = 0;
    bool visible = false;
    Engine* installed = nullptr;
};

State& S() {
    return EngineContext::Get().Module<State>();
}

constexpr float kFontSize = 26.0f;

// Sits on the canvas object and switches only the child panel on and off, so its own update keeps
// running and can see F3 while the panel is hidden.
class DebugOverlayPanel : public Behaviour {
public:
    void OnCreate() override {
        Scene& s = scene();
        auto* canvas = object().AddBehaviour<Canvas>();
        canvas->sortOrder = 2000;  // above the popups and ads
        panel_ = s.CreateObject("DebugOverlayPanel", &object());
        frame_ = panel_->AddBehaviour<RectFrame>();
        frame_->SetAnchored({0.5f, 1.0f}, {1060.0f, 100.0f}, {0.0f, -10.0f}, {0.5f, 1.0f});
        panel_->AddBehaviour<Image>()->color = {0.0f, 0.0f, 0.0f, 0.72f};
        SceneObject* label = s.CreateObject("DebugOverlayText", panel_);
        label->AddBehaviour<RectFrame>()->SetStretch(16, 12, 16, 12);
        text_ = label->AddBehaviour<Text>();
        text_->fontSize = kFontSize;
        text_->alignment = 0;
        text_->verticalAlignment = 0;
        text_->color = {0.85f, 1.0f, 0.85f, 1.0f};
        panel_->SetActive(false);
    }
    void FrameUpdate() override {
        State& st = S();
        if (Engine* e = Engine::Current(); e && e->input().KeyPressed(Key::F3)) st.visible = !st.visible;
        if (panel_->activeSelf() != st.visible) panel_->SetActive(st.visible);
        if (!st.visible) return;
        std::string shown = DebugOverlay::Text();
        // The UI text breaks lines at <br>.
        std::string rich;
        // Newlines separate lines, so the count starts at 1.
        int lines = 1;
        for (char c : shown) {
            if (c == '\n') {
                rich += "<br>";
                ++lines;
            } else {
                rich += c;
            }
        }
        text_->SetText(std::move(rich));
        // As tall as its text, from the top of the screen.
        frame_->SetAnchored({0.5f, 1.0f}, {1060.0f, lines * kFontSize * 1.25f + 24.0f}, {0.0f, -10.0f}, {0.5f, 1.0f});
    }

private:
    SceneObject* panel_ = nullptr;
    RectFrame* frame_ = nullptr;
    Text* text_ = nullptr;
};

}  // namespace

int DebugOverlay::AddSection(std::string title, Lines lines) {
    State& s = S();
    s.sections.push_back({++s.nextId, std::move(title), std::move(lines)});
    return s.nextId;
}

// An unknown id is ignored. Must not be called from a section's own callback, because Text is
// walking the same list then.
void DebugOverlay::RemoveSection(int id) {
    auto& sections = S().sections;
    for (auto it = sections.begin(); it != sections.end(); ++it) {
        if (it->id == id) {
            sections.erase(it);
            return;
        }
    }
}

void DebugOverlay::Install(Engine& engine) {
    State& s = S();
    if (s.installed == &engine) return;
    s.installed = &engine;
    SceneObject* o = engine.persistentScene().CreateObject("DebugOverlay");
    o->AddBehaviour<DebugOverlayPanel>();
}

void DebugOverlay::SetVisible(bool visible) { S().visible = visible; }
bool DebugOverlay::visible() { return S().visible; }

// Works while the panel is hidden too. A section A returning "x" followed by a section B without a
// callback gives "[A]", "x" and "[B]" on three lines.
std::string DebugOverlay::Text() {
    std::string out;
    for (const Section& section : S().sections) {
        if (!out.empty()) out += '\n';
        out += "[" + section.title + "]";
        if (section.lines) {
            std::string lines = section.lines();
            if (!lines.empty()) out += '\n' + lines;
        }
    }
    return out;
}

}  // namespace zumbra::app
