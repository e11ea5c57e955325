#include "engine/render/gl/GLRenderer.h"

#include <epoxy/gl.h>

#include <fmt/core.h>
#include <algorithm>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"

namespace zumbra {

namespace {

enum ShaderKind { kLit, kUnlit, kParticle, kWater, kUi, kText, kShaderCount };

ShaderKind KindOf(const std::string& s) {
    if (s == "lit") return kLit;
    if (s == "unlit") return kUnlit;
    if (s == "particle") return kParticle;
    if (s == "water") return kWater;
    if (s == "ui") return kUi;
    if (s == "text") return kText;
    return kLit;
}

const char* kDefines[kShaderCount] = {"#define LIT\n",   "#define UNLIT\n", "#define PARTICLE\n",
                                      "#define WATER\n", "#define UI\n",    "#define TEXT\n"};

// Faces are flat-shaded, so lighting, fog and the sea's colour are worked out per vertex; the
// fragment stage only does what varies inside a face (the bee's soft shadow, the island tint,
// textures). Software GL spends its time in the fragment stage.
const char* kVertex = R"(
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
out vec3 vWorld;
out vec2 vUV;
out vec4 vColor;   // lit colour and alpha
out float vFog;
out float vUp;     // the face's normal.y (bee shadow on upward faces only)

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
#if defined(WATER)
    w.y += 0.18 * sin(w.x * 0.21 + uTime * 1.3) + 0.12 * sin(w.z * 0.27 - uTime * 1.1);
    vec2 p = w.xz;
    float w1 = sin(p.x * 0.35 + uTime * 0.9) * sin(p.y * 0.31 - uTime * 0.7);
    float w2 = sin((p.x + p.y) * 0.55 + uTime * 1.7);
    float ripple = w1 * 0.5 + w2 * 0.25;
    vec3 light = mix(base.rgb, vec3(1.0), 0.28);
    vec3 col = mix(base.rgb, light, smoothstep(0.35, 0.75, ripple));
    float sparkle = smoothstep(0.9, 0.98, sin(p.x * 1.3 + uTime * 2.0) * sin(p.y * 1.1 - uTime * 1.6));
    vColor = vec4(mix(col, vec3(1.0), sparkle * 0.45), base.a);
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
    gl_Position = uViewProj * w;
#endif
}
)";

const char* kFragment = R"(
in vec3 vWorld;
in vec2 vUV;
in vec4 vColor;
in float vFog;
in float vUp;
out vec4 fragColor;
uniform sampler2D uTex;
uniform int uHasTex;
uniform vec4 uFogColor;
uniform vec4 uBee;
uniform vec4 uShadowTint;
uniform float uBeeShadow;
uniform float uIslandShadow;

void main() {
#if defined(UI) || defined(TEXT)
    vec4 c = vColor;
    if (uHasTex != 0) c *= texture(uTex, vUV);
    if (c.a <= 0.002) discard;
    fragColor = c;
#elif defined(PARTICLE)
    float r = length(vUV - vec2(0.5)) * 2.0;
    float a = vColor.a * (1.0 - smoothstep(0.45, 1.0, r));
    if (a <= 0.002) discard;
    fragColor = vec4(mix(vColor.rgb, uFogColor.rgb, vFog), a);
#else
    vec3 c = vColor.rgb;
    if (uHasTex != 0) c *= texture(uTex, vUV).rgb;
    if (uBeeShadow > 0.0 && vUp > 0.5) {
        vec2 d = vWorld.xz - uBee.xz;
        float s = 1.0 - smoothstep(0.64, 6.76, dot(d, d));
        c *= 1.0 - 0.38 * s * uBeeShadow;
    }
    if (uIslandShadow > 0.0 && vWorld.y < 0.0) {
        float t = clamp(-vWorld.y / 5.0, 0.0, 1.0) * uIslandShadow;
        c = mix(c, uShadowTint.rgb, t * 0.85);
    }
    fragColor = vec4(mix(c, uFogColor.rgb, vFog), vColor.a);
#endif
}
)";

// Each renderer (and so each GL context) has its own generation; a slot made by an earlier one
// names objects of a dead context and is made again.
int currentGeneration = 0;

struct MeshGpu {
    int generation = 0;
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
    bool hasColors = false;
};

struct TextureGpu {
    int generation = 0;
    GLuint id = 0;
};

// GL names whose owners (meshes, textures) died; deleted at the next frame with the context current.
struct DeleteQueue {
    std::vector<GLuint> buffers, arrays, textures;
};

struct Program {
    GLuint id = 0;
    GLint viewProj = -1, camPos = -1, camRight = -1, camUp = -1, time = -1, color = -1, emission = -1,
          tex = -1, hasTex = -1, lightDir = -1, lightColor = -1, sky = -1, ground = -1, fogColor = -1,
          fog = -1, fogOn = -1, bee = -1, shadowTint = -1, beeShadow = -1, islandShadow = -1;
};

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

constexpr int kStride = 12;  // floats per vertex: position, normal, uv, colour
constexpr int kInitialInstanceCapacity = 32768;

}  // namespace

struct GLRenderer::Impl {
    Program programs[kShaderCount];
    GLuint instanceBuffer = 0;
    GLuint colorBuffer = 0;
    int instanceCapacity = kInitialInstanceCapacity;
    int instanceUsed = 0;
    int colorUsed = 0;
    int neededCapacity = 0;
    glm::mat4* mapped = nullptr;
    glm::vec4* mappedColors = nullptr;
    std::shared_ptr<DeleteQueue> deletes = std::make_shared<DeleteQueue>();
    GLuint whiteTexture = 0;
    int generation = ++currentGeneration;
    glm::vec4 planes[6];

    struct Item {
        const Mesh* mesh;
        const Material* material;
        MeshGpu* gpu;
        int kind;
        int pass;        // 0 opaque, 1 transparent, 2 screen UI
        int first;       // first matrix in the stream (or in `fallback` without instancing)
        int colorFirst;  // -1 = no per-instance colours
        int count;
        float sortKey;
        int order;
    };
    std::vector<Item> items;
    struct Single {
        Item item;
        glm::mat4 matrix;
    };
    std::vector<Single> singles;
    std::vector<glm::mat4> fallbackMatrices;
    std::vector<glm::vec4> fallbackColors;
    std::vector<int> order;

    int width = 0, height = 0;
    bool drewFrame = false;
    glm::mat4 viewProj{1.0f}, uiProj{1.0f};
    glm::vec3 camPos{0.0f}, camForward{0, 0, 1}, camRight{1, 0, 0}, camUp{0, 1, 0};
    glm::vec4 clearColor{0.45f, 0.75f, 0.95f, 1.0f};
    bool hasCamera = false;

    void FlushDeletes() {
        auto& d = *deletes;
        if (!d.buffers.empty()) glDeleteBuffers(GLsizei(d.buffers.size()), d.buffers.data());
        if (!d.arrays.empty()) glDeleteVertexArrays(GLsizei(d.arrays.size()), d.arrays.data());
        if (!d.textures.empty()) glDeleteTextures(GLsizei(d.textures.size()), d.textures.data());
        d.buffers.clear();
        d.arrays.clear();
        d.textures.clear();
    }

    MeshGpu* Upload(const Mesh& mesh) {
        if (mesh.gpu.data && static_cast<MeshGpu*>(mesh.gpu.data.get())->generation != generation) {
            mesh.gpu.data.reset();
            mesh.gpu.version = ~std::uint64_t(0);
        }
        if (mesh.gpu.data && mesh.gpu.version == mesh.version)
            return static_cast<MeshGpu*>(mesh.gpu.data.get());
        if (!mesh.gpu.data) {
            std::weak_ptr<DeleteQueue> q = deletes;
            auto* g = new MeshGpu();
            g->generation = generation;
            glGenVertexArrays(1, &g->vao);
            glGenBuffers(1, &g->vbo);
            glGenBuffers(1, &g->ebo);
            mesh.gpu.data = std::shared_ptr<void>(g, [q](void* p) {
                auto* m = static_cast<MeshGpu*>(p);
                if (auto dq = q.lock()) {
                    dq->arrays.push_back(m->vao);
                    dq->buffers.push_back(m->vbo);
                    dq->buffers.push_back(m->ebo);
                }
                delete m;
            });
        }
        auto* g = static_cast<MeshGpu*>(mesh.gpu.data.get());
        const std::size_t n = mesh.positions.size();
        std::vector<float> v(n * kStride);
        for (std::size_t i = 0; i < n; ++i) {
            float* o = &v[i * kStride];
            const glm::vec3 p = mesh.positions[i];
            const glm::vec3 nn = i < mesh.normals.size() ? mesh.normals[i] : glm::vec3(0, 1, 0);
            const glm::vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : glm::vec2(0.0f);
            const glm::vec4 c = i < mesh.colors.size() ? mesh.colors[i] : glm::vec4(1.0f);
            const float vals[kStride] = {p.x, p.y, p.z, nn.x, nn.y, nn.z, uv.x, uv.y, c.r, c.g, c.b, c.a};
            std::memcpy(o, vals, sizeof vals);
        }
        // Indices out of range would read past the buffer: drop those triangles.
        std::vector<std::uint32_t> idx;
        idx.reserve(mesh.indices.size());
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            if (mesh.indices[i] >= n || mesh.indices[i + 1] >= n || mesh.indices[i + 2] >= n) continue;
            idx.insert(idx.end(), {mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]});
        }
        glBindVertexArray(g->vao);
        glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(std::uint32_t)), idx.data(),
                     GL_STATIC_DRAW);
        const GLsizei stride = kStride * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
        for (int c = 0; c < 4; ++c) glVertexAttribDivisor(GLuint(5 + c), 1);
        glVertexAttribDivisor(4, 1);
        glBindVertexArray(0);
        g->indexCount = GLsizei(idx.size());
        mesh.gpu.version = mesh.version;
        return g;
    }

    GLuint TextureId(const Texture* t) {
        if (!t || t->width <= 0 || t->height <= 0 || t->rgba.size() < std::size_t(t->width) * t->height * 4)
            return whiteTexture;
        if (t->gpu.data && static_cast<TextureGpu*>(t->gpu.data.get())->generation != generation) {
            t->gpu.data.reset();
            t->gpu.version = ~std::uint64_t(0);
        }
        if (!t->gpu.data) {
            std::weak_ptr<DeleteQueue> q = deletes;
            auto* g = new TextureGpu();
            g->generation = generation;
            glGenTextures(1, &g->id);
            t->gpu.data = std::shared_ptr<void>(g, [q](void* p) {
                auto* tg = static_cast<TextureGpu*>(p);
                if (auto dq = q.lock()) dq->textures.push_back(tg->id);
                delete tg;
            });
        }
        auto* g = static_cast<TextureGpu*>(t->gpu.data.get());
        if (t->gpu.version != t->version) {
            glBindTexture(GL_TEXTURE_2D, g->id);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         t->rgba.data());
            const GLint f = t->filterLinear ? GL_LINEAR : GL_NEAREST;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            t->gpu.version = t->version;
        }
        return g->id;
    }

    void Map() {
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity * sizeof(glm::mat4)), nullptr,
                     GL_STREAM_DRAW);
        mapped =
            static_cast<glm::mat4*>(glMapBufferRange(GL_ARRAY_BUFFER, 0, instanceCapacity * sizeof(glm::mat4),
                                                     GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
        glBindBuffer(GL_ARRAY_BUFFER, colorBuffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity * sizeof(glm::vec4)), nullptr,
                     GL_STREAM_DRAW);
        mappedColors =
            static_cast<glm::vec4*>(glMapBufferRange(GL_ARRAY_BUFFER, 0, instanceCapacity * sizeof(glm::vec4),
                                                     GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
        instanceUsed = 0;
        colorUsed = 0;
    }

    void Unmap() {
        if (mapped) {
            glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
            glUnmapBuffer(GL_ARRAY_BUFFER);
            mapped = nullptr;
        }
        if (mappedColors) {
            glBindBuffer(GL_ARRAY_BUFFER, colorBuffer);
            glUnmapBuffer(GL_ARRAY_BUFFER);
            mappedColors = nullptr;
        }
    }
};

GLRenderer::GLRenderer() : impl_(std::make_unique<Impl>()) {}

GLRenderer::~GLRenderer() {
    if (!impl_) return;
    impl_->Unmap();
    impl_->FlushDeletes();
    for (auto& p : impl_->programs)
        if (p.id) glDeleteProgram(p.id);
    if (impl_->instanceBuffer) glDeleteBuffers(1, &impl_->instanceBuffer);
    if (impl_->colorBuffer) glDeleteBuffers(1, &impl_->colorBuffer);
    if (impl_->whiteTexture) glDeleteTextures(1, &impl_->whiteTexture);
}

std::unique_ptr<GLRenderer> GLRenderer::Create(std::string* error) {
    if (epoxy_gl_version() < 33) {
        if (error)
            *error = fmt::format("OpenGL 3.3 is needed, the context has {}.{}", epoxy_gl_version() / 10,
                                 epoxy_gl_version() % 10);
        return nullptr;
    }
    std::unique_ptr<GLRenderer> r(new GLRenderer());
    Impl& im = *r->impl_;
    for (int k = 0; k < kShaderCount; ++k) {
        const std::string head = std::string("#version 330 core\n") + kDefines[k];
        GLuint vs = Compile(GL_VERTEX_SHADER, head + kVertex, error);
        if (!vs) return nullptr;
        GLuint fs = Compile(GL_FRAGMENT_SHADER, head + kFragment, error);
        if (!fs) {
            glDeleteShader(vs);
            return nullptr;
        }
        GLuint p = glCreateProgram();
        glAttachShader(p, vs);
        glAttachShader(p, fs);
        glLinkProgram(p);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048];
            glGetProgramInfoLog(p, sizeof log, nullptr, log);
            if (error) *error = std::string("shader link failed: ") + log;
            glDeleteProgram(p);
            return nullptr;
        }
        Program& pr = im.programs[k];
        pr.id = p;
        pr.viewProj = glGetUniformLocation(p, "uViewProj");
        pr.camPos = glGetUniformLocation(p, "uCamPos");
        pr.camRight = glGetUniformLocation(p, "uCamRight");
        pr.camUp = glGetUniformLocation(p, "uCamUp");
        pr.time = glGetUniformLocation(p, "uTime");
        pr.color = glGetUniformLocation(p, "uColor");
        pr.emission = glGetUniformLocation(p, "uEmission");
        pr.tex = glGetUniformLocation(p, "uTex");
        pr.hasTex = glGetUniformLocation(p, "uHasTex");
        pr.lightDir = glGetUniformLocation(p, "uLightDir");
        pr.lightColor = glGetUniformLocation(p, "uLightColor");
        pr.sky = glGetUniformLocation(p, "uSky");
        pr.ground = glGetUniformLocation(p, "uGround");
        pr.fogColor = glGetUniformLocation(p, "uFogColor");
        pr.fog = glGetUniformLocation(p, "uFog");
        pr.fogOn = glGetUniformLocation(p, "uFogOn");
        pr.bee = glGetUniformLocation(p, "uBee");
        pr.shadowTint = glGetUniformLocation(p, "uShadowTint");
        pr.beeShadow = glGetUniformLocation(p, "uBeeShadow");
        pr.islandShadow = glGetUniformLocation(p, "uIslandShadow");
    }
    glGenBuffers(1, &im.instanceBuffer);
    glGenBuffers(1, &im.colorBuffer);
    glGenTextures(1, &im.whiteTexture);
    glBindTexture(GL_TEXTURE_2D, im.whiteTexture);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return r;
}

void GLRenderer::BeginFrame(const Camera* camera, int width, int height) {
    Impl& im = *impl_;
    drawCalls_ = 0;
    instances_ = 0;
    im.FlushDeletes();
    if (im.neededCapacity > im.instanceCapacity) {
        im.instanceCapacity = std::max(im.neededCapacity, im.instanceCapacity * 2);
        im.neededCapacity = 0;
    }
    im.items.clear();
    im.singles.clear();
    im.fallbackMatrices.clear();
    im.fallbackColors.clear();
    im.width = std::max(1, width);
    im.height = std::max(1, height);
    im.hasCamera = camera != nullptr;
    if (camera) {
        im.viewProj = camera->viewProjection();
        const SceneObject& o = camera->object();
        im.camPos = o.position();
        im.camForward = o.forward();
        im.camRight = o.right();
        im.camUp = o.up();
        im.clearColor = camera->backgroundColor;
        // Frustum planes (Gribb–Hartmann) from the rows of the view-projection.
        const glm::mat4 m = glm::transpose(im.viewProj);
        const glm::vec4 planes[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1],
                                     m[3] - m[1], m[3] + m[2], m[3] - m[2]};
        for (int i = 0; i < 6; ++i) im.planes[i] = planes[i] / glm::length(glm::vec3(planes[i]));
    }
    im.uiProj = glm::ortho(0.0f, float(im.width), 0.0f, float(im.height), -1.0f, 1.0f);
    if (instancing_) im.Map();
}

void GLRenderer::DrawMesh(const Mesh& mesh, const Material& material, const glm::mat4& model) {
    Enqueue(mesh, material, &model, nullptr, 1);
}

void GLRenderer::DrawMeshInstanced(const Mesh& mesh, const Material& material, const glm::mat4* matrices,
                                   int count) {
    Enqueue(mesh, material, matrices, nullptr, count);
}

void GLRenderer::DrawMeshInstancedColored(const Mesh& mesh, const Material& material,
                                          const glm::mat4* matrices, const glm::vec4* colors, int count) {
    Enqueue(mesh, material, matrices, colors, count);
}

void GLRenderer::Enqueue(const Mesh& mesh, const Material& material, const glm::mat4* matrices,
                         const glm::vec4* colors, int count) {
    if (count <= 0 || !matrices || mesh.positions.empty() || mesh.indices.empty()) return;
    Impl& im = *impl_;
    // Single 3D draws outside the view are dropped here (islands of a large world).
    if (count == 1 && im.hasCamera && material.shader != "ui" && material.shader != "text" &&
        !Visible(mesh, matrices[0]))
        return;
    Impl::Item it{};
    it.mesh = &mesh;
    it.material = &material;
    it.gpu = im.Upload(mesh);
    it.kind = KindOf(material.shader);
    it.pass = (it.kind == kUi)                                                     ? 2
              : (material.transparent || it.kind == kParticle || it.kind == kText) ? 1
                                                                                   : 0;
    it.count = count;
    it.order = int(im.items.size());
    it.colorFirst = -1;
    if (instancing_ && count == 1 && it.pass == 0 && !colors) {
        // Single opaque draws of the same mesh and material become one instanced draw at the
        // end of the frame (flowers, islands and props of a large world).
        im.singles.push_back({it, matrices[0]});
        instances_ += 1;
        return;
    }
    if (instancing_) {
        if (!im.mapped || im.instanceUsed + count > im.instanceCapacity) {
            im.neededCapacity = std::max(im.neededCapacity, im.instanceUsed + count);
            return;  // grows at the next frame
        }
        it.first = im.instanceUsed;
        std::memcpy(im.mapped + im.instanceUsed, matrices, sizeof(glm::mat4) * std::size_t(count));
        im.instanceUsed += count;
        if (colors && im.mappedColors) {
            it.colorFirst = im.colorUsed;
            std::memcpy(im.mappedColors + im.colorUsed, colors, sizeof(glm::vec4) * std::size_t(count));
            im.colorUsed += count;
        }
    } else {
        it.first = int(im.fallbackMatrices.size());
        im.fallbackMatrices.insert(im.fallbackMatrices.end(), matrices, matrices + count);
        if (colors) {
            it.colorFirst = int(im.fallbackColors.size());
            im.fallbackColors.insert(im.fallbackColors.end(), colors, colors + count);
        }
    }
    if (it.pass == 1) {
        const glm::vec3 p(matrices[0][3]);
        it.sortKey = -glm::dot(p - im.camPos, im.camForward);  // far first
    } else if (it.pass == 2) {
        auto q = material.floats.find("_Queue");
        it.sortKey = q == material.floats.end() ? 0.0f : q->second;
    } else {
        it.sortKey = 0;
    }
    instances_ += count;
    im.items.push_back(it);
}

bool GLRenderer::Visible(const Mesh& mesh, const glm::mat4& model) const {
    if (mesh.bounds.extents == glm::vec3(0.0f)) return true;  // bounds never computed: draw it
    const glm::vec3 c = glm::vec3(model * glm::vec4(mesh.bounds.center, 1.0f));
    const glm::mat3 a(model);
    glm::vec3 e(0.0f);
    for (int i = 0; i < 3; ++i) e += glm::abs(a[i]) * mesh.bounds.extents[i];
    for (const glm::vec4& p : impl_->planes) {
        const glm::vec3 n(p);
        if (glm::dot(n, c) + p.w + glm::dot(glm::abs(n), e) < 0) return false;
    }
    return true;
}

void GLRenderer::Finish() {
    glFinish();
}

void GLRenderer::EndFrame() {
    Impl& im = *impl_;
    if (!im.singles.empty()) {
        std::stable_sort(im.singles.begin(), im.singles.end(),
                         [](const Impl::Single& a, const Impl::Single& b) {
                             if (a.item.kind != b.item.kind) return a.item.kind < b.item.kind;
                             if (a.item.material != b.item.material) return a.item.material < b.item.material;
                             return a.item.mesh < b.item.mesh;
                         });
        for (std::size_t i = 0; i < im.singles.size();) {
            std::size_t j = i + 1;
            while (j < im.singles.size() && im.singles[j].item.mesh == im.singles[i].item.mesh &&
                   im.singles[j].item.material == im.singles[i].item.material)
                ++j;
            const int n = int(j - i);
            if (!im.mapped || im.instanceUsed + n > im.instanceCapacity) {
                im.neededCapacity = std::max(im.neededCapacity, im.instanceUsed + n);
                break;
            }
            Impl::Item it = im.singles[i].item;
            it.first = im.instanceUsed;
            it.count = n;
            it.order = int(im.items.size());
            for (std::size_t k = i; k < j; ++k) im.mapped[im.instanceUsed++] = im.singles[k].matrix;
            im.items.push_back(it);
            i = j;
        }
    }
    im.Unmap();
    glViewport(0, 0, im.width, im.height);
    glClearColor(im.clearColor.r, im.clearColor.g, im.clearColor.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFrontFace(GL_CW);  // left-handed world: outward faces wind clockwise on screen

    // Opaque grouped by shader, material and mesh; transparent far to near; UI by queue then order.
    im.order.resize(im.items.size());
    for (std::size_t i = 0; i < im.order.size(); ++i) im.order[i] = int(i);
    std::stable_sort(im.order.begin(), im.order.end(), [&](int a, int b) {
        const auto& x = im.items[a];
        const auto& y = im.items[b];
        if (x.pass != y.pass) return x.pass < y.pass;
        if (x.pass == 0) {
            if (x.kind != y.kind) return x.kind < y.kind;
            if (x.material != y.material) return x.material < y.material;
            return x.mesh < y.mesh;
        }
        if (x.sortKey != y.sortKey) return x.sortKey < y.sortKey;
        return x.order < y.order;
    });

    const float time = float(Time::unscaledTime());
    const glm::vec4 bee = GetGlobalVector("Vector4_28401C60", glm::vec4(1e6f));
    const glm::vec4 shadowTint = GetGlobalVector("Color_8B1F0DCE", glm::vec4(0.16f, 0.3f, 0.45f, 1.0f));

    int currentPass = -1, currentKind = -1;
    const Material* currentMat = nullptr;
    const MeshGpu* currentMesh = nullptr;
    glActiveTexture(GL_TEXTURE0);
    glVertexAttrib4f(4, 1, 1, 1, 1);

    for (int idx : im.order) {
        const Impl::Item& it = im.items[idx];
        if (it.pass != 2 && !im.hasCamera) continue;
        if (it.gpu->indexCount == 0) continue;
        if (it.pass != currentPass) {
            currentPass = it.pass;
            if (it.pass == 0) {
                glEnable(GL_DEPTH_TEST);
                glDepthFunc(GL_LEQUAL);
                glDepthMask(GL_TRUE);
                glDisable(GL_BLEND);
            } else if (it.pass == 1) {
                glEnable(GL_DEPTH_TEST);
                glDepthMask(GL_FALSE);
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            } else {
                glDisable(GL_DEPTH_TEST);
                glDepthMask(GL_FALSE);
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            }
            currentMat = nullptr;
        }
        const Program& pr = im.programs[it.kind];
        if (it.kind != currentKind) {
            currentKind = it.kind;
            glUseProgram(pr.id);
            const glm::mat4& vp = it.pass == 2 ? im.uiProj : im.viewProj;
            glUniformMatrix4fv(pr.viewProj, 1, GL_FALSE, glm::value_ptr(vp));
            glUniform3fv(pr.camPos, 1, glm::value_ptr(im.camPos));
            glUniform3fv(pr.camRight, 1, glm::value_ptr(im.camRight));
            glUniform3fv(pr.camUp, 1, glm::value_ptr(im.camUp));
            glUniform1f(pr.time, time);
            const glm::vec3 ld = glm::normalize(lightDirection);
            glUniform3fv(pr.lightDir, 1, glm::value_ptr(ld));
            glUniform3fv(pr.lightColor, 1, glm::value_ptr(lightColor));
            glUniform3fv(pr.sky, 1, glm::value_ptr(ambientSky));
            glUniform3fv(pr.ground, 1, glm::value_ptr(ambientGround));
            glUniform4fv(pr.fogColor, 1, glm::value_ptr(im.clearColor));
            glUniform2f(pr.fog, fogStart, fogEnd);
            glUniform4fv(pr.bee, 1, glm::value_ptr(bee));
            glUniform4fv(pr.shadowTint, 1, glm::value_ptr(shadowTint));
            glUniform1i(pr.tex, 0);
            currentMat = nullptr;
        }
        if (it.material != currentMat) {
            currentMat = it.material;
            const Material& m = *it.material;
            const glm::vec4 c = m.GetColor("_Color", glm::vec4(1.0f));
            const glm::vec4 e = m.GetColor("_EmissionColor", glm::vec4(0.0f));
            glUniform4fv(pr.color, 1, glm::value_ptr(c));
            glUniform4fv(pr.emission, 1, glm::value_ptr(e));
            auto fl = [&](const char* k, float d) {
                auto f = m.floats.find(k);
                return f == m.floats.end() ? d : f->second;
            };
            glUniform1f(pr.fogOn, fl("_FogOff", 0.0f) > 0.5f ? 0.0f : 1.0f);
            glUniform1f(pr.beeShadow, fl("_ReceiveBeeShadow", 0.0f));
            glUniform1f(pr.islandShadow, fl("_IslandShadow", 0.0f));
            auto t = m.textures.find("_MainTex");
            const Texture* tex = t == m.textures.end() ? nullptr : t->second.get();
            glBindTexture(GL_TEXTURE_2D, im.TextureId(tex));
            glUniform1i(pr.hasTex, tex ? 1 : 0);
            if (it.pass == 2 || fl("_Cull", 1.0f) < 0.5f || it.kind == kParticle || it.kind == kText)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
        }
        if (it.gpu != currentMesh) {
            currentMesh = it.gpu;
            glBindVertexArray(it.gpu->vao);
        }
        if (instancing_) {
            glBindBuffer(GL_ARRAY_BUFFER, im.instanceBuffer);
            for (int c = 0; c < 4; ++c) {
                glEnableVertexAttribArray(GLuint(5 + c));
                glVertexAttribPointer(GLuint(5 + c), 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                                      reinterpret_cast<void*>(std::size_t(it.first) * sizeof(glm::mat4) +
                                                              std::size_t(c) * sizeof(glm::vec4)));
            }
            if (it.colorFirst >= 0) {
                glBindBuffer(GL_ARRAY_BUFFER, im.colorBuffer);
                glEnableVertexAttribArray(4);
                glVertexAttribPointer(
                    4, 4, GL_FLOAT, GL_FALSE, sizeof(glm::vec4),
                    reinterpret_cast<void*>(std::size_t(it.colorFirst) * sizeof(glm::vec4)));
            } else {
                glDisableVertexAttribArray(4);
            }
            glDrawElementsInstanced(GL_TRIANGLES, it.gpu->indexCount, GL_UNSIGNED_INT, nullptr, it.count);
            ++drawCalls_;
        } else {
            // No instancing: the matrix goes in as constant attribute values, one draw each.
            for (int c = 0; c < 4; ++c) glDisableVertexAttribArray(GLuint(5 + c));
            glDisableVertexAttribArray(4);
            for (int i = 0; i < it.count; ++i) {
                const glm::mat4& m = im.fallbackMatrices[std::size_t(it.first + i)];
                for (int c = 0; c < 4; ++c) glVertexAttrib4fv(GLuint(5 + c), glm::value_ptr(m[c]));
                if (it.colorFirst >= 0)
                    glVertexAttrib4fv(4, glm::value_ptr(im.fallbackColors[std::size_t(it.colorFirst + i)]));
                else
                    glVertexAttrib4f(4, 1, 1, 1, 1);
                glDrawElements(GL_TRIANGLES, it.gpu->indexCount, GL_UNSIGNED_INT, nullptr);
                ++drawCalls_;
            }
        }
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    lastFrameDrawCalls_ = drawCalls_;
    lastInstances_ = instances_;
    im.drewFrame = true;
    if (GLenum err = glGetError(); err != GL_NO_ERROR) {
        static int reported = 0;
        if (reported++ < 5) fmt::print(stderr, "GL error 0x{:x} in frame\n", unsigned(err));
    }
}

bool GLRenderer::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const {
    const Impl& im = *impl_;
    if (!im.drewFrame) return false;
    width = im.width;
    height = im.height;
    rgba.resize(std::size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL reads bottom-up; images are stored top-down.
    const std::size_t row = std::size_t(width) * 4;
    std::vector<std::uint8_t> tmp(row);
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = rgba.data() + std::size_t(y) * row;
        std::uint8_t* b = rgba.data() + std::size_t(height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

}  // namespace zumbra
