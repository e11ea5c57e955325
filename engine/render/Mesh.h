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

// Named colour, number and texture properties, read by the backend's shader.
// Keys the GL backend reads: colours "_Color" (tint), "_EmissionColor"; texture "_MainTex";
// floats "_Cull" (0 = both faces), "_ReceiveBeeShadow" (1 = darkened under the bee),
// "_IslandShadow" (blend towards the island shadow colour below y = 0), "_FogOff".
// Shaders: "lit", "unlit", "particle" (alpha, camera-facing quads), "water", "ui", "text".
struct Material {
    std::string name;
    std::string shader = "lit";  // "lit", "unlit", "particle", "water", ...
    std::unordered_map<std::string, glm::vec4> colors;
    std::unordered_map<std::string, float> floats;
    std::unordered_map<std::string, std::shared_ptr<Texture>> textures;
    bool transparent = false;

    glm::vec4 GetColor(const std::string& key, glm::vec4 fallback = glm::vec4(1.0f)) const;
    void SetColor(const std::string& key, glm::vec4 c) { colors[key] = c; }
};

}  // namespace zumbra
