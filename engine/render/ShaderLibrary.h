#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace zumbra {

struct Material;
struct Texture;

// How a shader draws; the built-in shaders are one each, registered ones are `Mesh`.
enum class ShaderBase {
    Lit,       // lit by the light and the ambient sky/ground
    Unlit,     // vertex colour × tint + emission
    Particle,  // camera-facing soft round quads, blended
    Ui,        // screen-space quads in pixels, after everything else
    Text,      // camera-facing glyph quads, blended
    Mesh,      // a registered shader's own vertex step
};

// A value every shader may read, set by name (e.g. a character's ground position, a tint colour).
struct GlobalShaderValue {
    std::string name;          // what code sets it by
    std::string uniform;       // the GLSL name the shaders read it as; empty = no shader reads it
    glm::vec4 fallback{0.0f};  // until it is first set
    bool operator==(const GlobalShaderValue&) const = default;
};

// A step the lit, unlit and registered mesh shaders add to a surface's colour in the fragment
// stage, switched on per material by one of its numbers (the amount; > 0 = on). Features run in
// the order they were registered.
struct ShaderFeature {
    std::string name;
    std::string materialFloat;  // the material number that switches it on, e.g. "_ReceiveShadow"
    // GLSL statements. They see `inout vec3 c` (the colour so far), `float amount`, the world
    // position `vWorld`, the face's normal.y `vUp` and the global values by their uniform names.
    std::string fragment;
    // Run once per vertex instead (the colour is then interpolated across the face): for steps
    // that are linear over a face, which costs nothing per pixel. Vertex steps see the lit vertex
    // colour, before any texture, and run before the fragment ones.
    bool perVertex = false;
    bool operator==(const ShaderFeature&) const = default;
};

// A shader of its own for meshes: its vertex step works out the world position and the colour
// instead of the built-in lighting; fog, textures and features apply as for "lit".
struct ShaderDefinition {
    std::string name;
    // GLSL statements that may move `inout vec4 w` (world position) and return the vertex colour
    // from `vec4 base` (tint × vertex colour × instance colour); `uTime` is the real time.
    std::string vertex;
    bool operator==(const ShaderDefinition&) const = default;
};

// What drawing needs of one material, worked out from its properties and the library once, again
// only after the material or the library changed.
struct ResolvedMaterial {
    const void* library = nullptr;
    std::uint64_t libraryVersion = 0;
    int shader = 0;  // index into ShaderLibrary::shaders()
    ShaderBase base = ShaderBase::Lit;
    int pass = 0;  // 0 opaque, 1 blended in the world, 2 screen UI
    glm::vec4 color{1.0f};
    glm::vec4 emission{0.0f};
    const Texture* texture = nullptr;
    bool cull = true;
    bool fog = true;
    float queue = 0.0f;          // order of screen UI
    std::vector<float> amounts;  // per feature; 0 = off
    std::uint32_t featureMask = 0;  // bit i: feature i is on (the first 32 features)
};

// The shaders, shader features and global shader values a renderer draws with. The engine's own
// shaders ("lit", "unlit", "particle", "ui", "text") are always there; a game registers its own.
// Registering under a known name replaces that entry; registering it unchanged changes nothing.
class ShaderLibrary {
public:
    struct Shader {
        ShaderDefinition definition;
        ShaderBase base = ShaderBase::Mesh;
    };

    ShaderLibrary();

    int RegisterShader(ShaderDefinition shader);  // returns its index
    int RegisterFeature(ShaderFeature feature);
    int RegisterGlobal(GlobalShaderValue value);

    int FindShader(std::string_view name) const;  // -1 when unknown
    int FindGlobal(std::string_view name) const;  // -1 when unknown
    // The id of a global value, made (read by no shader) when unknown.
    int GlobalId(std::string_view name);
    void SetGlobal(int id, const glm::vec4& value);
    // The value last set, else the registered fallback.
    glm::vec4 Global(int id) const;
    bool IsSet(int id) const;

    const std::vector<Shader>& shaders() const { return shaders_; }
    const std::vector<ShaderFeature>& features() const { return features_; }
    const std::vector<GlobalShaderValue>& globals() const { return globals_; }
    // Changes whenever what the shaders are made of changes (not when values are set).
    std::uint64_t version() const { return version_; }

    // The material as drawing needs it; cached on the material. Unknown shaders draw as "lit".
    const ResolvedMaterial& Resolve(const Material& material) const;

private:
    std::vector<Shader> shaders_;
    std::vector<ShaderFeature> features_;
    std::vector<GlobalShaderValue> globals_;
    std::vector<glm::vec4> values_;
    std::vector<bool> set_;
    std::uint64_t version_;
};

}  // namespace zumbra
