#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Mesh.h"

namespace zumbra {

class Graphic;
class Button;
class RectFrame;
class Engine;

// The vertices of one canvas's frame, rebuilt each frame into reused arrays.
class UIBatch {
public:
    void Clear();
    // A quad from four screen points (bottom-left, bottom-right, top-right, top-left) and a uv box.
    void Quad(const glm::vec2 p[4], const glm::vec4& uv, const glm::vec4& color);
    void Triangle(const glm::vec2 p[3], const glm::vec2 uv[3], const glm::vec4& color);
    Mesh& mesh() { return mesh_; }
    int quads() const { return int(mesh_.indices.size() / 6); }

private:
    Mesh mesh_;
};

// Root of a screen-space UI: scales canvas units to pixels (reference resolution, fitting the
// width or the height), draws its frames depth-first in one draw, and takes the pointer events
// that hit its graphics before the game sees them.
class Canvas : public Behaviour {
public:
    glm::vec2 referenceResolution{1080.0f, 1920.0f};
    bool autoScale = true;  // width-or-height fit; off = `scaleFactor` is set by someone else
    float scaleFactor = 1.0f;
    int sortOrder = 0;  // higher draws later and takes pointers first

    // Scale factor of a screen for a reference: fit the width when the screen is narrower than the
    // reference (by aspect), else the height. 1 for empty sizes.
    static float FitScale(glm::vec2 screen, glm::vec2 reference);

    glm::mat3 CanvasToScreen() const;
    glm::vec4 CanvasRect() const;  // (0, 0, screen / scaleFactor)

    void OnCreate() override;
    void FrameUpdate() override;
    void Draw(IRenderer& r) override;
    void OnDestroy() override;

    // Topmost graphic with raycastTarget under a screen point (as drawn last frame), or null.
    Graphic* HitTest(const glm::vec2& screen) const;
    int lastQuads() const { return lastQuads_; }

    // Lays out and collects the quads without drawing (tests, layout checks).
    void BuildBatch();
    UIBatch& batch() { return batch_; }

    // Gives every canvas of the engine its pointer events now (normally an input hook does).
    static void ProcessPointers(Engine& engine);
    // Lays out every canvas not drawn last frame (headless runs draw none), so hit tests see the
    // frames where they are.
    static void LayOutUndrawn(Engine& engine);
    // The interactable button a tap at a screen point would press, or null.
    static Button* ButtonAt(Engine& engine, const glm::vec2& screen);
    // Where a tap presses the active button named `name`: the centre of its frame, when that is on
    // the screen and the button is what a tap there hits (every canvas laid out as it is now).
    // Empty otherwise.
    static std::optional<glm::vec2> TapPoint(Engine& engine, std::string_view name);
    // Names of the buttons a tap can press now, in drawing order.
    static std::vector<std::string> TappableButtons(Engine& engine);

private:
    void Index(SceneObject& o, std::uint32_t parent);
    void Walk(const glm::mat3& rootToScreen, const glm::vec4& rootRect);
    void UpdateScale();
    struct Hit {
        Graphic* graphic;
        glm::mat3 inverse;
        glm::vec4 rect;
    };
    // The hierarchy below the canvas as last indexed (depth first, nested canvases left out),
    // kept while the scene's structure stays the same: the walk then casts nothing.
    struct Node {
        SceneObject* object;
        RectFrame* frame;         // the object's first, or null
        std::uint32_t parent;     // node index, or kRoot
        std::uint32_t end;        // one past the last node below it
        std::uint32_t graphics, graphicsEnd;
    };
    static constexpr std::uint32_t kRoot = UINT32_MAX;
    std::vector<Node> nodes_;
    std::vector<Graphic*> nodeGraphics_;
    std::vector<std::pair<glm::mat3, glm::vec4>> placed_;  // per node, this walk's
    const Scene* indexedScene_ = nullptr;
    std::uint64_t indexedVersion_ = 0;
    UIBatch batch_;
    std::vector<Hit> hits_;
    std::shared_ptr<Material> material_;
    int hookId_ = -1;
    Engine* hookEngine_ = nullptr;
    int lastQuads_ = 0;
    long builtFrame_ = -2;
};

}  // namespace zumbra
