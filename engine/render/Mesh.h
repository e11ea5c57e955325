#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/BackendSlot.h"
#include "engine/physics/Bounds.h"

namespace zumbra {

// Geometry built at run time. Backends upload it on first draw and again when `version` changes.
struct Mesh {
    std::string name;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec4> colors;
    std::vector<std::uint32_t> indices;
    Bounds bounds;
    std::uint64_t version = 0;
    mutable BackendSlot gpu;

    void RecalculateBounds();
    void RecalculateNormals();
    void MarkChanged() { ++version; }
};

struct Texture {
    std::string name;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    std::uint64_t version = 0;
    bool filterLinear = true;
    mutable BackendSlot gpu;
};

// Named colour, number and texture properties, read by the shader it names. Keys the engine's
// shaders read: colours "_Color" (tint), "_EmissionColor"; texture "_MainTex"; numbers "_Cull"
// (0 = both faces), "_FogOff", "_Queue" (order of screen UI; an opaque material with a higher one
// draws after the other opaque ones, e.g. a backdrop mostly covered). Shader features registered in the
// renderer's ShaderLibrary read numbers of their own. Shaders: "lit", "unlit", "particle" (alpha,
// camera-facing quads), "ui", "text", and any registered in the library.
struct Material {
    std::string name;

    const std::string& shader() const { return shader_; }
    void SetShader(std::string shader);
    bool transparent() const { return transparent_; }
    void SetTransparent(bool on);

    glm::vec4 GetColor(const std::string& key, glm::vec4 fallback = glm::vec4(1.0f)) const;
    void SetColor(const std::string& key, glm::vec4 c);
    float GetFloat(const std::string& key, float fallback = 0.0f) const;
    void SetFloat(const std::string& key, float v);
    const std::shared_ptr<Texture>& GetTexture(const std::string& key) const;
    void SetTexture(const std::string& key, std::shared_ptr<Texture> t);

    // Changes with every property change; what the renderer resolved from it is made again then.
    std::uint64_t version() const { return version_; }
    mutable BackendSlot resolved;

private:
    std::string shader_ = "lit";
    std::unordered_map<std::string, glm::vec4> colors_;
    std::unordered_map<std::string, float> floats_;
    std::unordered_map<std::string, std::shared_ptr<Texture>> textures_;
    bool transparent_ = false;
    std::uint64_t version_ = 0;
};

}  // namespace zumbra
