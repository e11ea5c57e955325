/*
 * Copies meshes and textures to OpenGL objects on first use and streams per-instance matrices and
 * colours through two mapped buffers. The copy hangs on the mesh or texture itself, tagged with a
 * generation and a version: a foreign generation makes it be created anew, a changed version only
 * uploads it again. When the owner dies, its GL names go into a queue that FlushDeletes empties,
 * since the owner may die at a moment when no GL call can be made. Init must run before the rest,
 * and instance data can be written only between Map and Unmap.
 */
#include "engine/render/gl/GLResources.h"

#include <cstdint>
#include <cstring>

#include "engine/render/Mesh.h"

namespace zumbra::gl {

namespace {

// Each renderer (and so each GL context) has its own generation; a slot made by an earlier one
// names objects of a dead context and is made again.
int currentGeneration = 0;

// 3 + 3 + 2 + 4 floats, so 48 bytes a vertex. The attribute offsets in Upload (0, 3, 6 and 8
// floats) and the order of its `vals` array must change together with this.
constexpr int kStride = 12;  // floats per vertex: position, normal, uv, colour
constexpr int kInitialInstanceCapacity = 32768;

}  // namespace

// The counter is raised before it is read, so the first renderer gets 1 and a slot's default
// generation of 0 never matches.
GLResources::GLResources() : instanceCapacity(kInitialInstanceCapacity), generation_(++currentGeneration) {}

bool GLResources::Init() {
    glGenBuffers(1, &instanceBuffer);
    glGenBuffers(1, &colorBuffer);
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return instanceBuffer && colorBuffer && whiteTexture_;
}

// Unmaps first, as the buffers may still be mapped, then deletes what dead owners queued. The
// names are zeroed, so a second call does nothing.
void GLResources::Release() {
    Unmap();
    FlushDeletes();
    if (instanceBuffer) glDeleteBuffers(1, &instanceBuffer);
    if (colorBuffer) glDeleteBuffers(1, &colorBuffer);
    if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
    instanceBuffer = colorBuffer = whiteTexture_ = 0;
}

void GLResources::FlushDeletes() {
    auto& d = *deletes_;
    if (!d.buffers.empty()) glDeleteBuffers(GLsizei(d.buffers.size()), d.buffers.data());
    if (!d.arrays.empty()) glDeleteVertexArrays(GLsizei(d.arrays.size()), d.arrays.data());
    if (!d.textures.empty()) glDeleteTextures(GLsizei(d.textures.size()), d.textures.data());
    d.buffers.clear();
    d.arrays.clear();
    d.textures.clear();
}

MeshGpu* GLResources::Upload(const Mesh& mesh) {
    // Resetting runs the old slot's deleter, which hands its names to the queue of the renderer
    // that made them, not to this one's, or drops them if that queue is gone.
    if (mesh.gpu.data && static_cast<MeshGpu*>(mesh.gpu.data.get())->generation != generation_) {
        mesh.gpu.data.reset();
        mesh.gpu.version = ~std::uint64_t(0);
    }
    if (mesh.gpu.data && mesh.gpu.version == mesh.version) return static_cast<MeshGpu*>(mesh.gpu.data.get());
    if (!mesh.gpu.data) {
        // The deleter holds the queue weakly because a mesh may outlive the renderer. Once the
        // queue is gone, only the small struct is freed and the names are dropped.
        std::weak_ptr<DeleteQueue> q = deletes_;
        auto* g = new MeshGpu();
        g->generation = generation_;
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
        // Attribute arrays may be shorter than the positions: missing normals point up, missing
        // uvs are zero and missing colours are white, which leaves the material's colour unchanged
        // when multiplied.
        const glm::vec3 nn = i < mesh.normals.size() ? mesh.normals[i] : glm::vec3(0, 1, 0);
        const glm::vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : glm::vec2(0.0f);
        const glm::vec4 c = i < mesh.colors.size() ? mesh.colors[i] : glm::vec4(1.0f);
        const float vals[kStride] = {p.x, p.y, p.z, nn.x, nn.y, nn.z, uv.x, uv.y, c.r, c.g, c.b, c.a};
        std::memcpy(o, vals, sizeof vals);
    }
    // Indices out of range would read past the buffer: drop those triangles.
    std::vector<std::uint32_t> idx;
    idx.reserve(mesh.indices.size());
    // Written as `i + 2 < size` so an empty list doesn't wrap below zero. Left-over indices are
    // ignored: with 7 of them, the triangles at 0 and 3 are read and the last index is not.
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        if (mesh.indices[i] >= n || mesh.indices[i + 1] >= n || mesh.indices[i + 2] >= n) continue;
        idx.insert(idx.end(), {mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]});
    }
    // The vertex array must be bound first, because it records the element buffer binding and the
    // attribute layout. Each attribute pointer also captures the buffer bound to GL_ARRAY_BUFFER
    // at that call.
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
    // A mat4 attribute takes four locations, one per column, so `aModel` at 5 covers 5 to 8.
    // Divisor 1 advances them once per instance instead of once per vertex.
    for (int c = 0; c < 4; ++c) glVertexAttribDivisor(GLuint(5 + c), 1);
    glVertexAttribDivisor(4, 1);
    glBindVertexArray(0);
    // Counts the indices kept, which can be fewer than the mesh has when triangles were dropped.
    g->indexCount = GLsizei(idx.size());
    mesh.gpu.version = mesh.version;
    return g;
}

GLuint GLResources::TextureId(const Texture* t) {
    // Four bytes a texel, so a 2 by 2 texture needs at least 16. The cast comes first to multiply
    // in size_t rather than int. White is the fallback because the shaders multiply by the texel.
    if (!t || t->width <= 0 || t->height <= 0 || t->rgba.size() < std::size_t(t->width) * t->height * 4)
        return whiteTexture_;
    if (t->gpu.data && static_cast<TextureGpu*>(t->gpu.data.get())->generation != generation_) {
        t->gpu.data.reset();
        // Without this the old version could still equal the texture's, and the new GL name would
        // never get its pixels.
        t->gpu.version = ~std::uint64_t(0);
    }
    if (!t->gpu.data) {
        std::weak_ptr<DeleteQueue> q = deletes_;
        auto* g = new TextureGpu();
        g->generation = generation_;
        glGenTextures(1, &g->id);
        t->gpu.data = std::shared_ptr<void>(g, [q](void* p) {
            auto* tg = static_cast<TextureGpu*>(p);
            if (auto dq = q.lock()) dq->textures.push_back(tg->id);
            delete tg;
        });
    }
    auto* g = static_cast<TextureGpu*>(t->gpu.data.get());
    // Filtering is set here too, so a change of `filterLinear` takes effect only with a new
    // version. An upload leaves the texture bound on the active unit.
    if (t->gpu.version != t->version) {
        glBindTexture(GL_TEXTURE_2D, g->id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t->rgba.data());
        const GLint f = t->filterLinear ? GL_LINEAR : GL_NEAREST;
        // No mipmaps are made, and GL's default minifying filter needs them, so a filter without
        // mipmaps must be set.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        t->gpu.version = t->version;
    }
    return g->id;
}

void GLResources::Map() {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // Passing null gives the buffer fresh storage, so the CPU needn't wait for draws that still
    // read the last contents. At 32768 instances that is 2 MiB of matrices and 512 KiB of colours.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity * sizeof(glm::mat4)), nullptr, GL_STREAM_DRAW);
    mapped =
        static_cast<glm::mat4*>(glMapBufferRange(GL_ARRAY_BUFFER, 0, instanceCapacity * sizeof(glm::mat4),
                                                 GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
    glBindBuffer(GL_ARRAY_BUFFER, colorBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity * sizeof(glm::vec4)), nullptr, GL_STREAM_DRAW);
    mappedColors =
        static_cast<glm::vec4*>(glMapBufferRange(GL_ARRAY_BUFFER, 0, instanceCapacity * sizeof(glm::vec4),
                                                 GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
    instanceUsed = 0;
    colorUsed = 0;
}

// Must run before a draw reads these buffers, as GL rejects draws from a mapped one. Each pointer
// is tested by itself, since either mapping can have failed and be null.
void GLResources::Unmap() {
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

}  // namespace zumbra::gl
