#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderScale.h"
#include "engine/render/Renderer.h"

namespace zumbra {

// Forward renderer on OpenGL 3.3 core. Draws are queued during the draw step and flushed in
// EndFrame: opaque meshes front to back (single draws of one mesh and material batched into one
// instanced draw), then transparent ones far to near, then screen-space UI in submission order.
// Each material draws with a program made for its features and texture. Instance matrices are
// streamed straight from the caller's array into one mapped buffer per frame. The 3D may be drawn
// at a lower resolution and upscaled (renderScale); the UI is always drawn at full resolution.
class GLRenderer final : public IRenderer {
public:
    // Needs a current GL 3.3 core context (the platform makes one). Null and a message on failure.
    static std::unique_ptr<GLRenderer> Create(std::string* error);
    // The same, drawing with `library` (the engine's, so what is registered already is built once).
    static std::unique_ptr<GLRenderer> Create(std::string* error, std::shared_ptr<ShaderLibrary> library);
    ~GLRenderer() override;

    void BeginFrame(const Camera* camera, int width, int height) override;
    void DrawMesh(const Mesh& mesh, const Material& material, const glm::mat4& model) override;
    void DrawMeshInstanced(const Mesh& mesh, const Material& material, const glm::mat4* matrices,
                           int count) override;
    void DrawMeshInstancedColored(const Mesh& mesh, const Material& material, const glm::mat4* matrices,
                                  const glm::vec4* colors, int count) override;
    void EndFrame() override;
    bool supportsInstancing() const override { return instancing_; }
    void SetInstancing(bool on) override { instancing_ = on; }

    // The frame drawn last, RGBA rows from the top. False when nothing was drawn yet.
    bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const;

    // One directional light; `direction` is where the light travels.
    glm::vec3 lightDirection{0.35f, -0.85f, 0.4f};
    glm::vec3 lightColor{0.78f, 0.74f, 0.66f};
    glm::vec3 ambientSky{0.62f, 0.66f, 0.72f};
    glm::vec3 ambientGround{0.42f, 0.40f, 0.38f};
    // Linear fog by distance from the camera, in the camera's background colour.
    float fogStart = 90.0f;
    float fogEnd = 260.0f;

    int instancesLastFrame() const { return lastInstances_; }
    // Fixed or dynamic; the scale the last frame's 3D was drawn at.
    RenderScale& renderScale() { return renderScale_; }
    float lastRenderScale() const { return lastScale_; }
    // Waits until the GPU has drawn everything (benchmarks).
    void Finish();
    // Whether a mesh's bounds at `model` touch the current camera's view.
    bool Visible(const Mesh& mesh, const glm::mat4& model) const;

private:
    struct Impl;
    GLRenderer();
    void Enqueue(const Mesh& mesh, const Material& material, const glm::mat4* matrices,
                 const glm::vec4* colors, int count);
    std::unique_ptr<Impl> impl_;
    bool instancing_ = true;
    int instances_ = 0;
    int lastInstances_ = 0;
    RenderScale renderScale_;
    float lastScale_ = 1.0f;
};

}  // namespace zumbra
