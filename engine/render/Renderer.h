#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/render/ShaderLibrary.h"

namespace zumbra {

struct Mesh;
struct Material;
class Camera;

// What the engine draws with. The null backend counts; the GL backend draws into the window or
// an offscreen surface. Both get the same calls.
class IRenderer {
public:
    virtual ~IRenderer() = default;

    virtual void BeginFrame(const Camera* camera, int width, int height) = 0;
    virtual void DrawMesh(const Mesh& mesh, const Material& material, const glm::mat4& model) = 0;
    // Draws `count` instances from a caller-owned array without copying it. Backends without
    // instancing fall back to one draw per instance.
    virtual void DrawMeshInstanced(const Mesh& mesh, const Material& material, const glm::mat4* matrices,
                                   int count) = 0;
    // The same with one colour per instance (particles); backends without colours ignore them.
    virtual void DrawMeshInstancedColored(const Mesh& mesh, const Material& material, const glm::mat4* matrices,
                                          const glm::vec4* colors, int count) {
        (void)colors;
        DrawMeshInstanced(mesh, material, matrices, count);
    }
    virtual void EndFrame() = 0;
    // Off = every instanced draw becomes one draw per instance (devices without instancing).
    virtual void SetInstancing(bool on) { (void)on; }
    virtual bool supportsInstancing() const { return true; }
    virtual bool isNull() const { return false; }

    int drawCalls() const { return drawCalls_; }
    int lastFrameDrawCalls() const { return lastFrameDrawCalls_; }

    // The shaders, shader features and global shader values drawn with. A renderer that takes
    // over from another is handed the library of the one before, so registrations carry over.
    ShaderLibrary& shaders() { return *library_; }
    const ShaderLibrary& shaders() const { return *library_; }
    const std::shared_ptr<ShaderLibrary>& sharedShaders() const { return library_; }
    void UseShaders(std::shared_ptr<ShaderLibrary> library) {
        if (library) library_ = std::move(library);
    }

    // Global shader values by name (e.g. a character's ground position, a shadow colour).
    void SetGlobalVector(const std::string& name, const glm::vec4& v) {
        library_->SetGlobal(library_->GlobalId(name), v);
    }
    void SetGlobalColor(const std::string& name, const glm::vec4& c) { SetGlobalVector(name, c); }
    glm::vec4 GetGlobalVector(const std::string& name, glm::vec4 fallback = glm::vec4(0.0f)) const {
        const int id = library_->FindGlobal(name);
        return library_->IsSet(id) ? library_->Global(id) : fallback;
    }
    bool HasGlobal(const std::string& name) const { return library_->IsSet(library_->FindGlobal(name)); }

protected:
    int drawCalls_ = 0;
    int lastFrameDrawCalls_ = 0;
    std::shared_ptr<ShaderLibrary> library_ = std::make_shared<ShaderLibrary>();
};

// Headless twin: counts draw calls and instances, draws nothing.
class NullRenderer final : public IRenderer {
public:
    void BeginFrame(const Camera*, int, int) override {
        drawCalls_ = 0;
        instances_ = 0;
        lastMesh_ = nullptr;
        lastMaterial_ = nullptr;
    }
    void DrawMesh(const Mesh& mesh, const Material& material, const glm::mat4&) override {
        // Repeats of one mesh and material in a row are one instanced draw, as the GL backend
        // batches them (tiles of one surface, islands that look the same).
        if (!instancing_ || &mesh != lastMesh_ || &material != lastMaterial_) ++drawCalls_;
        lastMesh_ = &mesh;
        lastMaterial_ = &material;
        ++instances_;
    }
    void DrawMeshInstanced(const Mesh&, const Material&, const glm::mat4*, int count) override {
        lastMesh_ = nullptr;
        if (count <= 0) return;
        drawCalls_ += instancing_ ? 1 : count;
        instances_ += count;
    }
    void EndFrame() override {
        lastFrameDrawCalls_ = drawCalls_;
        ++frames_;
    }
    bool supportsInstancing() const override { return instancing_; }
    bool isNull() const override { return true; }
    void SetInstancing(bool on) override { instancing_ = on; }
    int instances() const { return instances_; }
    long frames() const { return frames_; }

private:
    int instances_ = 0;
    long frames_ = 0;
    bool instancing_ = true;
    const Mesh* lastMesh_ = nullptr;
    const Material* lastMaterial_ = nullptr;
};

}  // namespace zumbra
