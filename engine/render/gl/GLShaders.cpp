/*
 * Puts together GLSL source from fixed text, `#define` lines and the snippets registered in a
 * ShaderLibrary, and keeps the linked programs. Build makes one plain program for each registered
 * shader and tries all features together once. Variant then links a program for a shader, feature
 * mask and texture flag when first asked, and returns a number that ProgramAt turns back into the
 * program. The set keeps a pointer to the library, which must therefore outlive its use here, and
 * Build must succeed before Variant is called. IsFor tells whether the set still matches a
 * library's version.
 */
#include "engine/render/gl/GLShaders.h"

#include <fmt/core.h>

#include <cctype>
#include <cstdint>
#include <utility>

#include "engine/render/ShaderLibrary.h"

namespace zumbra::gl {

namespace {

// Features past the 32nd are skipped wherever source is generated or uniforms are looked up.
constexpr std::size_t kMaxFeatures = 32;  // one bit each in a variant's key

// Faces are flat-shaded, so lighting, fog and a registered shader's colour are worked out per
// vertex; the fragment stage only does what varies inside a face (shader features, textures).
// Software GL spends its time in the fragment stage.
const char* kVertexHead = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aInstColor;
layout(location = 5) in mat4 aModel;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
uniform float uTime;
uniform vec4 uColor;
uniform vec4 uEmission;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec2 uFog;
uniform float uFogOn;
uniform vec4 uFogColor;
out vec3 vWorld;
out vec2 vUV;
out vec4 vColor;   // lit colour and alpha
out float vFog;
out float vUp;     // the face's normal.y (features that touch upward faces only)

)";
// Fog grows linearly: with uFog at (90, 260), a distance of 175 gives 0.5, and the lower limit of
// 0.001 prevents a division by zero when both are equal. Ambient light blends by the normal's
// height: an upward face gets all sky, a sideways one half and a downward one all ground. Vertex
// features run after lighting and before fog, so fog also covers what they change.
const char* kVertexMain = R"(
float fogAt(vec3 w) {
    float d = length(w - uCamPos);
    return clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0) * uFogOn;
}

void main() {
    vec4 base = uColor * aColor * aInstColor;
    vUV = aUV;
    vUp = 0.0;
#if defined(UI)
    vWorld = aPos;
    vColor = base;
    vFog = 0.0;
    gl_Position = uViewProj * vec4(aPos.xy, 0.0, 1.0);
#elif defined(PARTICLE) || defined(TEXT)
    // Camera-facing: the instance's translation places it, its column lengths size it.
    vec3 c = aModel[3].xyz;
    float sx = length(aModel[0].xyz), sy = length(aModel[1].xyz);
    vec3 w = c + uCamRight * aPos.x * sx + uCamUp * aPos.y * sy;
    vWorld = w;
    vColor = base;
    vFog = fogAt(w);
    gl_Position = uViewProj * vec4(w, 1.0);
#else
    vec4 w = aModel * vec4(aPos, 1.0);
#if defined(MESH)
    vColor = shade(w, base);
#else
    vec3 n = normalize(mat3(aModel) * aNormal);
    vUp = n.y;
#if defined(LIT)
    float diff = max(dot(n, -uLightDir), 0.0);
    vec3 amb = mix(uGround, uSky, n.y * 0.5 + 0.5);
    vColor = vec4(base.rgb * (amb + diff * uLightColor) + uEmission.rgb, base.a);
#else
    vColor = vec4(base.rgb + uEmission.rgb, base.a);
#endif
#endif
    vWorld = w.xyz;
    vFog = fogAt(w.xyz);
#if defined(VERTEX_FEATURES)
    vec3 lit = vColor.rgb;
    applyVertexFeatures(lit);
    vColor.rgb = lit;
#endif
#if !defined(TEXTURED) && !defined(FEATURES)
    // Nothing changes the colour inside a face: fogged here, the fragment stage only writes it.
    vColor.rgb = mix(vColor.rgb, uFogColor.rgb, vFog);
#endif
    gl_Position = uViewProj * w;
#endif
}
)";
// Names and types must match the `out` variables of kVertexHead, or the program won't link. This
// text comes before the feature functions, so their bodies can read these inputs too.
const char* kFragmentHead = R"(
in vec3 vWorld;
in vec2 vUV;
in vec4 vColor;
in float vFog;
in float vUp;
out vec4 fragColor;
uniform sampler2D uTex;
uniform vec4 uFogColor;

)";
// A particle is a soft disc: `r` is 0 at the middle of the quad and 1 at the middle of an edge,
// and alpha is full up to 0.45 and gone at 1. The corners, at about 1.41, are discarded. On meshes
// the texture comes first, then features, then fog, and alpha comes from vColor alone.
const char* kFragmentMain = R"(
void main() {
#if defined(UI) || defined(TEXT)
    vec4 c = vColor;
#if defined(TEXTURED)
    c *= texture(uTex, vUV);
#endif
    if (c.a <= 0.002) discard;
    fragColor = c;
#elif defined(PARTICLE)
    float r = length(vUV - vec2(0.5)) * 2.0;
    float a = vColor.a * (1.0 - smoothstep(0.45, 1.0, r));
    if (a <= 0.002) discard;
    fragColor = vec4(mix(vColor.rgb, uFogColor.rgb, vFog), a);
#else
#if !defined(TEXTURED) && !defined(FEATURES)
    fragColor = vColor;  // lit and fogged per vertex
#else
    vec3 c = vColor.rgb;
#if defined(TEXTURED)
    c *= texture(uTex, vUV).rgb;
#endif
    applyFeatures(c);
    fragColor = vec4(mix(c, uFogColor.rgb, vFog), vColor.a);
#endif
#endif
}
)";
// Returns 0 on failure, with the shader already deleted and the log, cut to the array's size, in
// `error`. On success the caller must delete the shader.
GLuint Compile(GLenum type, const std::string& src, std::string* error) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = std::string("shader compile failed: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// The fixed text never tests UNLIT: it is the path left when no other base is defined, which is
// also where an empty result leads.
const char* Define(ShaderBase base) {
    switch (base) {
        case ShaderBase::Lit:
            return "#define LIT\n";
        case ShaderBase::Unlit:
            return "#define UNLIT\n";
        case ShaderBase::Particle:
            return "#define PARTICLE\n";
        case ShaderBase::Ui:
            return "#define UI\n";
        case ShaderBase::Text:
            return "#define TEXT\n";
        case ShaderBase::Mesh:
            return "#define MESH\n";
    }
    return "";
}

// A uniform name of a global value is spliced into the source: only plain identifiers pass.
bool IsIdentifier(const std::string& s) {
    // GLSL reserves names starting with `gl_`. The casts are needed because the character
    // functions are undefined for negative values, which a plain char can hold.
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0])) || s.rfind("gl_", 0) == 0) return false;
    for (char ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') return false;
    return true;
}

// Both stages get the same declarations, so a global is one uniform per program with one location.
// Each is a vec4, whatever its use.
std::string GlobalDeclarations(const ShaderLibrary& library) {
    std::string out;
    for (const GlobalShaderValue& g : library.globals()) {
        if (g.uniform.empty()) continue;
        if (!IsIdentifier(g.uniform)) continue;
        out += "uniform vec4 " + g.uniform + ";\n";
    }
    return out;
}

// Only the features of `mask` are compiled in, each called without a test: software GL would run
// a uniform branch's body for every fragment anyway. `perVertex` picks the stage's own features.
std::string FeatureCode(const ShaderLibrary& library, std::uint32_t mask, bool perVertex) {
    std::string out, calls;
    // The number in the names is the feature's place in the library, which is also the order of
    // the calls. With mask 5 and both features in this stage, feature0 runs and then feature2 on
    // its result.
    for (std::size_t i = 0; i < library.features().size() && i < kMaxFeatures; ++i) {
        if (!(mask & (1u << i)) || library.features()[i].perVertex != perVertex) continue;
        const std::string n = std::to_string(i);
        out += "uniform float uFeature" + n + ";\n";
        out += "void feature" + n + "(inout vec3 c, float amount) {\n" + library.features()[i].fragment + "\n}\n";
        calls += "    feature" + n + "(c, uFeature" + n + ");\n";
    }
    // The function is written even when it calls nothing, because a textured fragment shader calls
    // applyFeatures whether or not it has features.
    return out + (perVertex ? "void applyVertexFeatures(inout vec3 c) {\n" : "void applyFeatures(inout vec3 c) {\n") +
           calls + "}\n";
}

// The features of `mask` that run in the given stage.
std::uint32_t StageMask(const ShaderLibrary& library, std::uint32_t mask, bool perVertex) {
    std::uint32_t out = 0;
    for (std::size_t i = 0; i < library.features().size() && i < kMaxFeatures; ++i)
        if ((mask & (1u << i)) && library.features()[i].perVertex == perVertex) out |= 1u << i;
    return out;
}

// GL gives -1 for a uniform that a program lacks or doesn't use, and setting location -1 is
// silently ignored. Programs with different uniforms can thus be fed by the same code.
void FindUniforms(Program& pr, const ShaderLibrary& library, std::uint32_t mask) {
    const GLuint p = pr.id;
    pr.viewProj = glGetUniformLocation(p, "uViewProj");
    pr.camPos = glGetUniformLocation(p, "uCamPos");
    pr.camRight = glGetUniformLocation(p, "uCamRight");
    pr.camUp = glGetUniformLocation(p, "uCamUp");
    pr.time = glGetUniformLocation(p, "uTime");
    pr.color = glGetUniformLocation(p, "uColor");
    pr.emission = glGetUniformLocation(p, "uEmission");
    pr.tex = glGetUniformLocation(p, "uTex");
    pr.lightDir = glGetUniformLocation(p, "uLightDir");
    pr.lightColor = glGetUniformLocation(p, "uLightColor");
    pr.sky = glGetUniformLocation(p, "uSky");
    pr.ground = glGetUniformLocation(p, "uGround");
    pr.fogColor = glGetUniformLocation(p, "uFogColor");
    pr.fog = glGetUniformLocation(p, "uFog");
    pr.fogOn = glGetUniformLocation(p, "uFogOn");
    // Sized for all features and not just those in `mask`, so the library's index works directly.
    // The ones not compiled in stay at -1.
    pr.amounts.assign(library.features().size(), -1);
    for (std::size_t i = 0; i < pr.amounts.size() && i < kMaxFeatures; ++i)
        if (mask & (1u << i)) pr.amounts[i] = glGetUniformLocation(p, ("uFeature" + std::to_string(i)).c_str());
    pr.globals.assign(library.globals().size(), -1);
    for (std::size_t i = 0; i < pr.globals.size(); ++i) {
        const std::string& u = library.globals()[i].uniform;
        // An empty or unusable name fails the test and keeps -1, matching what GlobalDeclarations
        // leaves out.
        if (IsIdentifier(u)) pr.globals[i] = glGetUniformLocation(p, u.c_str());
    }
}

std::uint32_t UsableMask(ShaderBase base, std::uint32_t mask);

// The order matters: `#version` must come first, the defines before the text that tests them, and
// globals and feature functions before the code that uses them.
std::string VertexSource(const ShaderLibrary& library, const ShaderLibrary::Shader& s, std::uint32_t mask,
                         bool textured) {
    std::string head = std::string("#version 330 core\n") + Define(s.base);
    if (textured) head += "#define TEXTURED\n";
    mask = UsableMask(s.base, mask);
    if (StageMask(library, mask, false)) head += "#define FEATURES\n";
    if (StageMask(library, mask, true)) head += "#define VERTEX_FEATURES\n";
    std::string vertex = head + kVertexHead + GlobalDeclarations(library) + FeatureCode(library, mask, true);
    // The shader's registered text becomes the body of shade(), which returns the vertex colour
    // and may move the vertex through the inout `w`. Globals are declared above it, so the body
    // can read them.
    if (s.base == ShaderBase::Mesh)
        vertex += "vec4 shade(inout vec4 w, vec4 base) {\n" + s.definition.vertex + "\n}\n";
    return vertex + kVertexMain;
}

// TEXTURED and FEATURES must come out the same here as in VertexSource. The vertex stage applies
// fog only when neither is defined, so a mismatch would fog the colour twice or not at all. Call
// both with the same mask and flag.
std::string FragmentSource(const ShaderLibrary& library, const ShaderLibrary::Shader& s, std::uint32_t mask,
                           bool textured) {
    std::string head = std::string("#version 330 core\n") + Define(s.base);
    if (textured) head += "#define TEXTURED\n";
    mask = UsableMask(s.base, mask);
    if (StageMask(library, mask, false)) head += "#define FEATURES\n";
    return head + kFragmentHead + GlobalDeclarations(library) + FeatureCode(library, mask, false) + kFragmentMain;
}

// Particles take no texture or features; the screen's quads and glyphs take no features.
std::uint32_t UsableMask(ShaderBase base, std::uint32_t mask) {
    return base == ShaderBase::Lit || base == ShaderBase::Unlit || base == ShaderBase::Mesh ? mask : 0u;
}

}  // namespace

// `program` is written only on success, and the caller then owns it. On failure whatever was
// created has been deleted.
bool LinkProgram(const std::string& vertex, const std::string& fragment, GLuint& program,
                 std::string* error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // GL only marks an attached shader for deletion, so the program keeps working and the shaders
    // go away with it.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        if (error) *error = std::string("shader link failed: ") + log;
        glDeleteProgram(p);
        return false;
    }
    program = p;
    return true;
}

// Release deletes this set's own programs, so a GL context must be current, and the self-check
// keeps a set from emptying itself. The source's lists are cleared explicitly so that the same ids
// can't be deleted by both sets.
GLShaderSet& GLShaderSet::operator=(GLShaderSet&& o) noexcept {
    if (this == &o) return *this;
    Release();
    programs_ = std::move(o.programs_);
    variants_ = std::move(o.variants_);
    library_ = std::exchange(o.library_, nullptr);
    version_ = std::exchange(o.version_, 0);
    withFeatures_ = o.withFeatures_;
    o.programs_.clear();
    o.variants_.clear();
    return *this;
}

// Compares the library's address as well as its version, since two libraries can have equal
// version numbers. False after Release or a failed Build.
bool GLShaderSet::IsFor(const ShaderLibrary& library) const {
    return library_ == &library && version_ == library.version() && !programs_.empty();
}

bool GLShaderSet::Build(const ShaderLibrary& library, std::string* error) {
    Release();
    // Only a warning: the value is skipped in the source and the build goes on.
    for (const GlobalShaderValue& g : library.globals())
        if (!g.uniform.empty() && !IsIdentifier(g.uniform))
            fmt::print(stderr, "global shader value \"{}\": \"{}\" is no GLSL name; no shader reads it\n",
                       g.name, g.uniform);
    std::string err;
    if (!BuildAll(library, &err)) {
        // Some programs may have been linked before the failure, so they are deleted and the set
        // ends up empty.
        Release();
        if (error) *error = err;
        return false;
    }
    // Variants are made when a material first needs one; a feature that does not compile would
    // break them then, so every feature is tried once here, all together.
    withFeatures_ = false;
    if (!library.features().empty()) {
        // Shifting a 32-bit one by 32 is undefined, hence the separate case. Three features give
        // (1 << 3) - 1 = 7, the lowest three bits.
        const std::uint32_t all =
            library.features().size() >= kMaxFeatures ? ~0u : (1u << library.features().size()) - 1u;
        // The library must hold at least one shader, and the first must have a base that takes
        // features, or UsableMask would drop them and the trial would test nothing.
        const ShaderLibrary::Shader& lit = library.shaders().front();
        GLuint probe = 0;
        if (LinkProgram(VertexSource(library, lit, all, false), FragmentSource(library, lit, all, false),
                        probe, &err)) {
            // Only the result of the trial matters. If it fails, withFeatures_ stays false and
            // Variant drops all features, not just the one at fault.
            glDeleteProgram(probe);
            withFeatures_ = true;
        } else {
            fmt::print(stderr, "shader features left out, the engine's shaders do not build with them: {}\n",
                       err);
        }
    }
    // Set last, so IsFor can't report a match while the build is under way.
    library_ = &library;
    version_ = library.version();
    return true;
}

// Keeps programs_ in step with the library's shaders: index i in one is index i in the other. That
// is why a shader that fails still gets an entry.
bool GLShaderSet::BuildAll(const ShaderLibrary& library, std::string* error) {
    for (const ShaderLibrary::Shader& s : library.shaders()) {
        Program pr;
        std::string err;
        if (!LinkProgram(VertexSource(library, s, 0, false), FragmentSource(library, s, 0, false), pr.id,
                         &err)) {
            // Only a shader with the Mesh base may fail without stopping the build, and only once
            // there is a first program to draw it with.
            if (s.base != ShaderBase::Mesh || programs_.empty()) {
                if (error) *error = err;
                return false;
            }
            fmt::print(stderr, "shader \"{}\" does not build, drawn as \"lit\": {}\n", s.definition.name,
                       err);
            // The copy shares the first program's GL id, so it is marked as not owned and Release
            // deletes that id just once.
            Program standIn = programs_.front();
            standIn.owned = false;
            standIn.standIn = true;
            programs_.push_back(std::move(standIn));
            continue;
        }
        FindUniforms(pr, library, 0);
        programs_.push_back(std::move(pr));
    }
    return true;
}

// A result of 0 or more is an index into variants_, and a negative one means a base program. It
// holds until the set is released or built again. Linking may happen inside the call, so the
// context must be current.
int GLShaderSet::Variant(int shader, std::uint32_t features, bool textured) {
    // An unknown shader number falls back to the first shader instead of failing.
    if (shader < 0 || std::size_t(shader) >= programs_.size()) shader = 0;
    if (programs_[std::size_t(shader)].standIn) shader = 0;  // drawn as "lit" (logged when built)
    const ShaderLibrary::Shader& used = library_->shaders()[std::size_t(shader)];
    features = withFeatures_ ? UsableMask(used.base, features) : 0u;
    // Dropped before the key is made, so a textured particle doesn't get a second, identical
    // program.
    if (used.base == ShaderBase::Particle) textured = false;
    // Shader 0 gives -1 and shader 2 gives -3. The extra 1 keeps shader 0 apart from variant 0.
    if (features == 0 && !textured) return -1 - shader;  // the base program
    // Features fill bits 0 to 31, the texture flag is bit 32 and the shader starts at bit 33.
    // Shader 2, textured, with features 5 gives 0x500000005.
    const std::uint64_t key = (std::uint64_t(shader) << 33) | (std::uint64_t(textured) << 32) | features;
    for (std::size_t i = 0; i < variants_.size(); ++i)
        if (variants_[i].first == key) return int(i);
    Program pr;
    std::string err;
    if (LinkProgram(VertexSource(*library_, used, features, textured),
                    FragmentSource(*library_, used, features, textured), pr.id, &err)) {
        FindUniforms(pr, *library_, features);
    } else {
        fmt::print(stderr, "shader \"{}\" with its features does not build, drawn without: {}\n",
                   used.definition.name, err);
        // The base program is stored under this key too, so a combination that fails is compiled
        // and reported once and not at every request. Its feature locations are all -1, so amounts
        // set on it have no effect.
        pr = programs_[std::size_t(shader)];
        pr.owned = false;
    }
    variants_.emplace_back(key, std::move(pr));
    return int(variants_.size() - 1);
}

// Undoes the numbering of Variant: -3 becomes -1 + 3 = 2. The number isn't checked against the
// list, so pass only one that Variant returned since the last Build.
const Program& GLShaderSet::ProgramAt(int variant) const {
    if (variant < 0) return For(-1 - variant);
    return variants_[std::size_t(variant)].second;
}

// Skips entries that merely share another program's id, which would otherwise be deleted twice.
// Needs the context current while programs are held, and numbers handed out by Variant are void
// afterwards.
void GLShaderSet::Release() {
    for (const Program& p : programs_)
        if (p.owned && p.id) glDeleteProgram(p.id);
    for (const auto& [key, p] : variants_)
        if (p.owned && p.id) glDeleteProgram(p.id);
    programs_.clear();
    variants_.clear();
    library_ = nullptr;
    version_ = 0;
}

}  // namespace zumbra::gl
