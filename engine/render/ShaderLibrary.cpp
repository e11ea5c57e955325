/*
 * Keeps shaders, features and global values in lists addressed by index, and works out from them
 * what drawing needs of a material. Registering under a known name replaces the entry in place and
 * a new name is appended, so an index handed out stays valid. A registration that changes
 * something takes a new library version; Resolve compares it with the one stored on the material
 * and recomputes only when it or the material's own version moved. The lists of globals, their
 * values and their set flags grow together and share one index.
 */
#include "engine/render/ShaderLibrary.h"

#include <atomic>
#include <memory>

#include "engine/render/Mesh.h"

namespace zumbra {

namespace {

// Versions are unique across libraries: a material resolved by one library never looks current
// to another that happens to sit at the same address later.
std::atomic<std::uint64_t> nextVersion{1};

std::uint64_t NewVersion() {
    // Relaxed order is enough: the number only has to be unique, it publishes no other data.
    return nextVersion.fetch_add(1, std::memory_order_relaxed);
}

// Linear search that returns the first match, or -1. The accessor lets one loop serve lists whose
// entries keep their name in different places.
template <class T>
int IndexByName(const std::vector<T>& list, std::string_view name, std::string_view (*nameOf)(const T&)) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (nameOf(list[i]) == name) return int(i);
    return -1;
}

std::string_view ShaderName(const ShaderLibrary::Shader& s) {
    return s.definition.name;
}
std::string_view FeatureName(const ShaderFeature& f) {
    return f.name;
}
std::string_view GlobalName(const GlobalShaderValue& g) {
    return g.name;
}

}  // namespace

ShaderLibrary::ShaderLibrary() : version_(NewVersion()) {
    // Opaque draws are grouped by shader in this order.
    const std::pair<const char*, ShaderBase> builtIn[] = {{"lit", ShaderBase::Lit},
                                                          {"unlit", ShaderBase::Unlit},
                                                          {"particle", ShaderBase::Particle},
                                                          {"ui", ShaderBase::Ui},
                                                          {"text", ShaderBase::Text}};
    for (const auto& [name, base] : builtIn) shaders_.push_back({ShaderDefinition{name, {}}, base});
}

int ShaderLibrary::RegisterShader(ShaderDefinition shader) {
    const int i = FindShader(shader.name);
    if (i >= 0) {
        Shader& s = shaders_[std::size_t(i)];
        // Only entries with the Mesh base can be replaced. Registering "lit" returns 0 and leaves
        // the built-in as it is; the first shader with a new name gets index 5.
        if (s.base != ShaderBase::Mesh || s.definition == shader) return i;  // built-ins stay
        s.definition = std::move(shader);
        version_ = NewVersion();
        return i;
    }
    shaders_.push_back({std::move(shader), ShaderBase::Mesh});
    version_ = NewVersion();
    return int(shaders_.size() - 1);
}

int ShaderLibrary::RegisterFeature(ShaderFeature feature) {
    const int i = IndexByName(features_, feature.name, FeatureName);
    if (i >= 0) {
        if (features_[std::size_t(i)] == feature) return i;
        features_[std::size_t(i)] = std::move(feature);
        version_ = NewVersion();
        return i;
    }
    features_.push_back(std::move(feature));
    version_ = NewVersion();
    return int(features_.size() - 1);
}

int ShaderLibrary::RegisterGlobal(GlobalShaderValue value) {
    const int i = FindGlobal(value.name);
    if (i >= 0) {
        if (globals_[std::size_t(i)] == value) return i;
        globals_[std::size_t(i)] = std::move(value);  // a value set before stays
        version_ = NewVersion();
        return i;
    }
    globals_.push_back(std::move(value));
    // One push to each of the three lists, because Global and IsSet use the same id in all of
    // them.
    values_.push_back(globals_.back().fallback);
    set_.push_back(false);
    version_ = NewVersion();
    return int(globals_.size() - 1);
}

int ShaderLibrary::FindShader(std::string_view name) const {
    return IndexByName(shaders_, name, ShaderName);
}

int ShaderLibrary::FindGlobal(std::string_view name) const {
    return IndexByName(globals_, name, GlobalName);
}

int ShaderLibrary::GlobalId(std::string_view name) {
    const int i = FindGlobal(name);
    if (i >= 0) return i;
    // Read by no shader yet: not a change of what the shaders are made of.
    globals_.push_back({std::string(name), {}, glm::vec4(0.0f)});
    values_.push_back(glm::vec4(0.0f));
    set_.push_back(false);
    return int(globals_.size() - 1);
}

void ShaderLibrary::SetGlobal(int id, const glm::vec4& value) {
    // Ids out of range are ignored, so the -1 that FindGlobal gives for an unknown name does no
    // harm here.
    if (id < 0 || std::size_t(id) >= values_.size()) return;
    values_[std::size_t(id)] = value;
    set_[std::size_t(id)] = true;
}

glm::vec4 ShaderLibrary::Global(int id) const {
    if (id < 0 || std::size_t(id) >= values_.size()) return glm::vec4(0.0f);
    return set_[std::size_t(id)] ? values_[std::size_t(id)] : globals_[std::size_t(id)].fallback;
}

bool ShaderLibrary::IsSet(int id) const {
    return id >= 0 && std::size_t(id) < set_.size() && set_[std::size_t(id)];
}

// The result lives in the material's slot and is rewritten in place. A reference kept from an
// earlier call therefore shows the new values once the material is resolved again.
const ResolvedMaterial& ShaderLibrary::Resolve(const Material& m) const {
    BackendSlot& slot = m.resolved;
    if (slot.data) {
        const auto* r = static_cast<const ResolvedMaterial*>(slot.data.get());
        // The library pointer is compared too, since the slot holds one result and two libraries
        // would give different indices for the same name.
        if (slot.version == m.version() && r->library == this && r->libraryVersion == version_) return *r;
    } else {
        slot.data = std::make_shared<ResolvedMaterial>();
    }
    auto& r = *static_cast<ResolvedMaterial*>(slot.data.get());
    r.library = this;
    r.libraryVersion = version_;
    r.shader = FindShader(m.shader());
    if (r.shader < 0) r.shader = 0;  // "lit"
    r.base = shaders_[std::size_t(r.shader)].base;
    r.pass = r.base == ShaderBase::Ui                                                            ? 2
             : (m.transparent() || r.base == ShaderBase::Particle || r.base == ShaderBase::Text) ? 1
                                                                                                 : 0;
    r.color = m.GetColor("_Color", glm::vec4(1.0f));
    r.emission = m.GetColor("_EmissionColor", glm::vec4(0.0f));
    // A raw pointer that doesn't extend the texture's life.
    r.texture = m.GetTexture("_MainTex").get();
    r.fog = !(m.GetFloat("_FogOff", 0.0f) > 0.5f);
    r.cull = !(m.GetFloat("_Cull", 1.0f) < 0.5f) && r.pass != 2 && r.base != ShaderBase::Particle &&
             r.base != ShaderBase::Text;
    r.queue = m.GetFloat("_Queue", 0.0f);
    r.amounts.resize(features_.size());
    r.featureMask = 0;
    for (std::size_t i = 0; i < features_.size(); ++i) {
        r.amounts[i] = m.GetFloat(features_[i].materialFloat, 0.0f);
        // The mask has 32 bits and a wider shift would be undefined, so a feature at index 32 or
        // above gets an amount but no bit.
        if (r.amounts[i] > 0.0f && i < 32) r.featureMask |= 1u << i;
    }
    slot.version = m.version();
    return r;
}

}  // namespace zumbra
