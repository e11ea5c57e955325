// The engine's draw step and its renderer: the part of the engine that owns the backend.
#include "engine/core/Engine.h"
#include "engine/core/EngineSubsystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace zumbra {

namespace {

// Draws every active behaviour with the current backend (a counting null one until the platform
// hands over a real one), from the main camera.
class RenderSystem final : public EngineSubsystem {
public:
    std::unique_ptr<IRenderer> renderer = std::make_unique<NullRenderer>();
    void DrawStep(Engine& e) override {
        IRenderer& r = *renderer;
        r.BeginFrame(e.mainCamera(), e.screenWidth(), e.screenHeight());
        e.ForEachInPass(Behaviour::kDrawPass, [&r](Behaviour* b) { b->Draw(r); });
        r.EndFrame();
    }
};

[[maybe_unused]] const bool registered =
    RegisterStandardSubsystem(2, [](Engine& e) { e.subsystem<RenderSystem>(); });

}  // namespace

// Named by the engine's link options, so every program that links the engine has this part.
extern "C" void zumbra_render_subsystem() {}

IRenderer& Engine::renderer() { return *subsystem<RenderSystem>().renderer; }

void Engine::SetRenderer(std::unique_ptr<IRenderer> r) {
    RenderSystem& rs = subsystem<RenderSystem>();
    if (!r) r = std::make_unique<NullRenderer>();
    r->UseShaders(rs.renderer->sharedShaders());  // what the game registered carries over
    rs.renderer = std::move(r);
}

int Engine::lastFrameDrawCalls() const {
    const RenderSystem* rs = findSubsystem<RenderSystem>();
    return rs ? rs->renderer->lastFrameDrawCalls() : 0;
}

Camera* Engine::mainCamera() const {
    for (const Scene* s : {&scene(), &persistentScene()})
        for (auto* b : s->behaviours())
            if (auto* c = dynamic_cast<Camera*>(b); c && c->alive() && c->isMain && c->isActiveAndEnabled()) return c;
    return nullptr;
}

}  // namespace zumbra
