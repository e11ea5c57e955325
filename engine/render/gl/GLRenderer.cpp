/*
 * Records the draws of a frame and issues them to OpenGL in one go when the frame ends. Draw calls
 * between BeginFrame and EndFrame copy their matrices and colours, but keep meshes, materials and
 * resolved materials by pointer, so those must live until EndFrame returns. EndFrame batches
 * single draws, sorts everything into opaque, transparent and UI passes and changes GL state only
 * where neighbours differ. With a render scale below 1 the 3D goes into an offscreen target that
 * is stretched over the window before world text and UI. GPU timings collected over earlier frames
 * feed that scale.
 */
#include "engine/render/gl/GLRenderer.h"

#include <epoxy/gl.h>

#include <fmt/core.h>
#include <algorithm>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/gl/GLResources.h"
#include "engine/render/gl/GLShaders.h"

namespace zumbra {

using gl::MeshGpu;
using gl::Program;

struct GLRenderer::Impl {
    gl::GLShaderSet shaders;
    gl::GLResources res;
    // Frustum planes with xyz pointing into the view and w as the offset. They are refreshed only
    // when a frame has a camera, so they may be read only while hasCamera is true.
    glm::vec4 planes[6];

    // One draw call to be. The pointers own nothing, and first and colorFirst index two separate
    // streams.
    struct Item {
        const Mesh* mesh;
        const Material* material;
        const ResolvedMaterial* resolved;
        MeshGpu* gpu;
        int kind;  // the material's shader in the library
        int pass;        // 0 opaque, 1 transparent, 2 screen UI
        int first;       // first matrix in the stream (or in `fallback` without instancing)
        int colorFirst;  // -1 = no per-instance colours
        int count;
        // Used by the transparent and UI passes, lowest first: minus the view distance for
        // transparent draws, the material's queue for UI.
        float sortKey;
        float queue;  // opaque: higher draws later (backdrops mostly covered by the rest)
        float depth;  // opaque: nearest instance along the view, for front-to-back order
        int order;
    };
    std::vector<Item> items;
    // A single opaque draw waiting to be batched. It carries its own matrix because its place in
    // the instance buffer is only known once EndFrame has sorted the singles.
    struct Single {
        Item item;
        glm::mat4 matrix;
    };
    std::vector<Single> singles;
    std::vector<glm::mat4> fallbackMatrices;
    std::vector<glm::vec4> fallbackColors;
    // The drawing order as indices into items, so sorting moves ints rather than whole items.
    std::vector<int> order;

    int width = 0, height = 0;
    bool drewFrame = false;
    glm::mat4 viewProj{1.0f}, uiProj{1.0f};
    glm::vec3 camPos{0.0f}, camForward{0, 0, 1}, camRight{1, 0, 0}, camUp{0, 1, 0};
    glm::vec4 clearColor{0.45f, 0.75f, 0.95f, 1.0f};
    bool hasCamera = false;
    std::vector<int> deferred;  // world glyphs drawn after the scaled 3D is upscaled

    // The 3D at a lower resolution: drawn into the lower left of this target, then upscaled.
    GLuint fbo = 0, colorTex = 0, depthRb = 0;
    int targetW = 0, targetH = 0;
    // Draws the target's corner over the whole screen (cheaper than a scaled blit on software GL).
    GLuint upscaleProgram = 0, upscaleVao = 0;
    GLint upscaleScale = -1;
    // Frame time on the GPU, read a few frames late so nothing waits.
    static constexpr int kQueries = 4;
    GLuint queries[kQueries] = {};
    // True from the end of a timed frame until its result has been read; a pending query must not
    // be started again.
    bool queryPending[kQueries] = {};
    int queryNext = 0;
    // Whether this frame opened a query. EndFrame must close one exactly when BeginFrame began it.
    bool timing = false;

    // Keeps the target while it is large enough both ways, else reallocates it at exactly w by h.
    // A 1920x1080 target serves 1280x720 as it is, but a request for 1280x1200 makes it 1280x1200.
    // The caller passes the full window size, so a changing render scale only changes the part
    // drawn into and reallocates nothing.
    bool EnsureTarget(int w, int h) {
        if (fbo && targetW >= w && targetH >= h) return true;
        if (!fbo) {
            glGenFramebuffers(1, &fbo);
            glGenTextures(1, &colorTex);
            glGenRenderbuffers(1, &depthRb);
            if (!MakeUpscaleProgram()) return false;
        }
        targetW = w;
        targetH = h;
        glBindTexture(GL_TEXTURE_2D, colorTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // Nearest: software GL's filtered fetch makes the upscale cost about two full-screen passes
        // more than the nearest one, more than the lower resolution saves.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
        const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return ok;
    }
    bool MakeUpscaleProgram() {
        // One triangle made from gl_VertexID alone: ids 0, 1 and 2 give (-1,-1), (3,-1) and
        // (-1,3), which covers the whole screen without a diagonal seam. On screen vUV runs from 0
        // to uScale, the part of the target that was drawn.
        static const char* vs = R"(#version 330 core
uniform vec2 uScale;
out vec2 vUV;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID >> 1) * 4 - 1));
    vUV = (p * 0.5 + 0.5) * uScale;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";
        static const char* fs = R"(#version 330 core
in vec2 vUV;
out vec4 fragColor;
uniform sampler2D uTex;
void main() { fragColor = texture(uTex, vUV); }
)";
        std::string error;
        if (!gl::LinkProgram(vs, fs, upscaleProgram, &error)) {
            upscaleProgram = 0;
            return false;
        }
        upscaleScale = glGetUniformLocation(upscaleProgram, "uScale");
        glUseProgram(upscaleProgram);
        glUniform1i(glGetUniformLocation(upscaleProgram, "uTex"), 0);
        glUseProgram(0);
        // The core profile refuses to draw without a vertex array bound, even when the shader
        // reads no attributes.
        glGenVertexArrays(1, &upscaleVao);
        return true;
    }
    // Names are zeroed after deletion, so a second call does nothing. The queries are generated
    // together, so the first one tells for all of them.
    void ReleaseTarget() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (colorTex) glDeleteTextures(1, &colorTex);
        if (depthRb) glDeleteRenderbuffers(1, &depthRb);
        if (upscaleProgram) glDeleteProgram(upscaleProgram);
        if (upscaleVao) glDeleteVertexArrays(1, &upscaleVao);
        fbo = colorTex = depthRb = upscaleProgram = upscaleVao = 0;
        if (queries[0]) glDeleteQueries(kQueries, queries);
        for (GLuint& q : queries) q = 0;
    }
};

GLRenderer::GLRenderer() : impl_(std::make_unique<Impl>()) {}

// Deletes GL objects, so the context they were made in must still be current.
GLRenderer::~GLRenderer() {
    if (!impl_) return;
    impl_->res.Unmap();
    impl_->res.FlushDeletes();
    impl_->shaders.Release();
    impl_->res.Release();
    impl_->ReleaseTarget();
}

std::unique_ptr<GLRenderer> GLRenderer::Create(std::string* error) { return Create(error, nullptr); }

std::unique_ptr<GLRenderer> GLRenderer::Create(std::string* error, std::shared_ptr<ShaderLibrary> library) {
    // The version comes as major times ten plus minor: a 3.2 context gives 32, is refused here and
    // is printed as 3.2.
    if (epoxy_gl_version() < 33) {
        if (error)
            *error = fmt::format("OpenGL 3.3 is needed, the context has {}.{}", epoxy_gl_version() / 10,
                                 epoxy_gl_version() % 10);
        return nullptr;
    }
    std::unique_ptr<GLRenderer> r(new GLRenderer());
    // Has to come before Build, which makes the programs from this library. A null library is
    // ignored and the renderer keeps its own. On a later failure the returned null drops r, whose
    // destructor releases what was made so far.
    r->UseShaders(std::move(library));
    Impl& im = *r->impl_;
    if (!im.shaders.Build(r->shaders(), error)) return nullptr;
    if (!im.res.Init()) {
        if (error) *error = "cannot make the instance buffers";
        return nullptr;
    }
    return r;
}

// Resets the recorded draws, takes over the camera and opens the instance buffers that the draw
// calls write into. Buffer growth and program rebuilding happen here because nothing of the new
// frame is recorded yet.
void GLRenderer::BeginFrame(const Camera* camera, int width, int height) {
    Impl& im = *impl_;
    drawCalls_ = 0;
    instances_ = 0;
    im.res.FlushDeletes();
    if (!im.shaders.IsFor(shaders())) {
        // Shaders, features or global values were registered since: make the programs again.
        gl::GLShaderSet fresh;
        std::string error;
        if (fresh.Build(shaders(), &error))
            im.shaders = std::move(fresh);
        else
            fmt::print(stderr, "shaders not rebuilt, drawing with the ones before: {}\n", error);
    }
    if (im.res.neededCapacity > im.res.instanceCapacity) {
        // At least doubles, so a slowly growing scene doesn't reallocate each frame: with room for
        // 1000, a need of 1100 gives 2000 and a need of 5000 gives 5000. It must be set before Map
        // below.
        im.res.instanceCapacity = std::max(im.res.neededCapacity, im.res.instanceCapacity * 2);
        im.res.neededCapacity = 0;
    }
    im.items.clear();
    im.singles.clear();
    im.fallbackMatrices.clear();
    im.fallbackColors.clear();
    // A minimised window can report zero; at least 1 keeps the UI projection and the scale ratio
    // in EndFrame free of a division by zero.
    im.width = std::max(1, width);
    im.height = std::max(1, height);
    im.hasCamera = camera != nullptr;
    // Without a camera the values of the last one stay, but EndFrame then skips the world passes
    // and uses only the clear colour.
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
        // In the order left, right, bottom, top, near, far. After the transpose m[i] is row i, as
        // glm stores columns. The near plane is row 3 plus row 2 because GL's clip depth runs from
        // -w to w.
        const glm::vec4 planes[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1],
                                     m[3] - m[1], m[3] + m[2], m[3] - m[2]};
        for (int i = 0; i < 6; ++i) im.planes[i] = planes[i] / glm::length(glm::vec3(planes[i]));
    }
    // UI coordinates are pixels with the origin at the lower left and y upwards.
    im.uiProj = glm::ortho(0.0f, float(im.width), 0.0f, float(im.height), -1.0f, 1.0f);
    if (instancing_) im.res.Map();
    // The frame's GPU time, for the dynamic render scale: results of earlier frames are read when
    // ready, never waited for.
    if (!im.queries[0]) glGenQueries(Impl::kQueries, im.queries);
    // Several results can arrive in one frame and each is reported. They come in slot order, which
    // need not be the order of the frames.
    for (int i = 0; i < Impl::kQueries; ++i) {
        if (!im.queryPending[i]) continue;
        GLint ready = 0;
        glGetQueryObjectiv(im.queries[i], GL_QUERY_RESULT_AVAILABLE, &ready);
        if (!ready) continue;
        GLuint64 ns = 0;
        glGetQueryObjectui64v(im.queries[i], GL_QUERY_RESULT, &ns);
        im.queryPending[i] = false;
        // Nanoseconds to milliseconds: 16,600,000 becomes 16.6.
        renderScale_.Report(float(double(ns) / 1e6));
    }
    // If the next slot still waits for its result, this frame goes untimed instead of stalling.
    im.timing = !im.queryPending[im.queryNext];
    if (im.timing) glBeginQuery(GL_TIME_ELAPSED, im.queries[im.queryNext]);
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

// Turns a draw call into an item. Culled or empty draws leave nothing behind; single opaque ones
// go to singles, the rest straight into the instance stream, or into plain vectors without
// instancing.
void GLRenderer::Enqueue(const Mesh& mesh, const Material& material, const glm::mat4* matrices,
                         const glm::vec4* colors, int count) {
    if (count <= 0 || !matrices || mesh.positions.empty() || mesh.indices.empty()) return;
    Impl& im = *impl_;
    // Single 3D draws outside the view are dropped here (islands of a large world).
    const ResolvedMaterial& rm = shaders().Resolve(material);
    // Only single draws are tested; a batch is kept whole even if all its instances are out of
    // view. UI is placed in pixels, so the world's frustum planes say nothing about it.
    if (count == 1 && im.hasCamera && rm.base != ShaderBase::Ui && rm.base != ShaderBase::Text &&
        !Visible(mesh, matrices[0]))
        return;
    Impl::Item it{};
    it.mesh = &mesh;
    it.material = &material;
    it.resolved = &rm;
    it.gpu = im.res.Upload(mesh);
    it.kind = rm.shader;
    it.pass = rm.pass;
    it.count = count;
    it.order = int(im.items.size());
    it.colorFirst = -1;
    it.queue = rm.queue;
    it.depth = 0.0f;
    // The distance along the view direction to the closest instance's bounds centre. With centres
    // 12 and 5 units ahead the depth is 5, so the batch sorts by its front.
    if (it.pass == 0 && im.hasCamera) {
        const glm::vec3 c = mesh.bounds.center;
        float nearest = 1e30f;
        for (int i = 0; i < count; ++i) {
            const glm::vec3 p(matrices[i] * glm::vec4(c, 1.0f));
            nearest = std::min(nearest, glm::dot(p - im.camPos, im.camForward));
        }
        it.depth = nearest;
    }
    if (instancing_ && count == 1 && it.pass == 0 && !colors) {
        // Single opaque draws of the same mesh and material become one instanced draw at the
        // end of the frame (flowers, islands and props of a large world).
        im.singles.push_back({it, matrices[0]});
        instances_ += 1;
        return;
    }
    if (instancing_) {
        if (!im.res.mapped || im.res.instanceUsed + count > im.res.instanceCapacity) {
            // Dropped draws don't advance instanceUsed, so this keeps the largest single need, not
            // the sum. With capacity 1000 and 900 used, dropped draws of 200 and 300 record 1200,
            // which the next BeginFrame turns into 2000.
            im.res.neededCapacity = std::max(im.res.neededCapacity, im.res.instanceUsed + count);
            return;  // grows at the next frame
        }
        it.first = im.res.instanceUsed;
        std::memcpy(im.res.mapped + im.res.instanceUsed, matrices, sizeof(glm::mat4) * std::size_t(count));
        im.res.instanceUsed += count;
        // Colours have their own counter, so draws without them take no room. No separate capacity
        // check is made: a coloured draw advances both counters equally, which relies on the
        // colour buffer holding as many entries as the matrix buffer.
        if (colors && im.res.mappedColors) {
            it.colorFirst = im.res.colorUsed;
            std::memcpy(im.res.mappedColors + im.res.colorUsed, colors,
                        sizeof(glm::vec4) * std::size_t(count));
            im.res.colorUsed += count;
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
        // Column 3 is the translation. A transparent batch is placed by its first instance alone
        // and its instances keep the caller's order. Draws 10 and 3 units ahead get -10 and -3, so
        // the farther one comes first.
        const glm::vec3 p(matrices[0][3]);
        it.sortKey = -glm::dot(p - im.camPos, im.camForward);  // far first
    } else if (it.pass == 2) {
        it.sortKey = rm.queue;
    } else {
        it.sortKey = 0;
    }
    instances_ += count;
    im.items.push_back(it);
}

// Tests the world-space box around the mesh against the six planes. It may keep a box that is just
// outside near a corner of the view, but doesn't drop one that reaches into it.
bool GLRenderer::Visible(const Mesh& mesh, const glm::mat4& model) const {
    if (mesh.bounds.extents == glm::vec3(0.0f)) return true;  // bounds never computed: draw it
    const glm::vec3 c = glm::vec3(model * glm::vec4(mesh.bounds.center, 1.0f));
    const glm::mat3 a(model);
    glm::vec3 e(0.0f);
    // Absolute columns times extents give the half size of the axis-aligned box around the turned
    // one: extents (2,1,1) turned 90 degrees about z become (1,2,1).
    for (int i = 0; i < 3; ++i) e += glm::abs(a[i]) * mesh.bounds.extents[i];
    for (const glm::vec4& p : impl_->planes) {
        const glm::vec3 n(p);
        // The last term is how far the box reaches towards the plane's inner side. A negative sum
        // means that even the innermost corner lies outside.
        if (glm::dot(n, c) + p.w + glm::dot(glm::abs(n), e) < 0) return false;
    }
    return true;
}

// Blocks until GL has completed the commands given so far.
void GLRenderer::Finish() {
    glFinish();
}

// Turns singles into batches, closes the instance buffers, sorts, then draws. The steps depend on
// this order: batches need mapped buffers, drawing needs them unmapped, and the upscale has to
// fall between the 3D and the UI.
void GLRenderer::EndFrame() {
    Impl& im = *impl_;
    if (!im.singles.empty()) {
        // Puts equal material and mesh pairs next to each other, so the scan below finds each
        // batch as one run. The pointer comparison serves grouping only; which material comes
        // first has no meaning.
        std::stable_sort(im.singles.begin(), im.singles.end(),
                         [](const Impl::Single& a, const Impl::Single& b) {
                             if (a.item.kind != b.item.kind) return a.item.kind < b.item.kind;
                             if (a.item.material != b.item.material) return a.item.material < b.item.material;
                             if (a.item.mesh != b.item.mesh) return a.item.mesh < b.item.mesh;
                             return a.item.depth < b.item.depth;  // front to back inside a batch
                         });
        for (std::size_t i = 0; i < im.singles.size();) {
            std::size_t j = i + 1;
            while (j < im.singles.size() && im.singles[j].item.mesh == im.singles[i].item.mesh &&
                   im.singles[j].item.material == im.singles[i].item.material)
                ++j;
            const int n = int(j - i);
            // Without room, this batch and those after it are left out of this frame, and the need
            // is noted for the next BeginFrame.
            if (!im.res.mapped || im.res.instanceUsed + n > im.res.instanceCapacity) {
                im.res.neededCapacity = std::max(im.res.neededCapacity, im.res.instanceUsed + n);
                break;
            }
            // The first of the run is the nearest because of the sort, so its depth is right for
            // the whole batch.
            Impl::Item it = im.singles[i].item;
            it.first = im.res.instanceUsed;
            it.count = n;
            it.order = int(im.items.size());
            for (std::size_t k = i; k < j; ++k) im.res.mapped[im.res.instanceUsed++] = im.singles[k].matrix;
            im.items.push_back(it);
            i = j;
        }
    }
    // After the last matrix is written and before the first draw: GL doesn't draw from a buffer
    // mapped this way.
    im.res.Unmap();
    // The 3D at the render scale into the lower left of the target; UI always at full size.
    const float scale = renderScale_.scale();
    // EnsureTarget is tested last, so no target is made while the scale stays at 1. If it fails,
    // the frame is drawn at full size straight into the window.
    const bool scaled = im.hasCamera && scale < 0.999f &&
                        im.EnsureTarget(im.width, im.height);
    // Rounded to whole pixels: a width of 1366 at scale 0.71875 is 981.8 and becomes 982.
    // lastScale_ below is the ratio really used, taken from the rounded width.
    const int w3 = scaled ? std::max(1, int(float(im.width) * scale + 0.5f)) : im.width;
    const int h3 = scaled ? std::max(1, int(float(im.height) * scale + 0.5f)) : im.height;
    lastScale_ = scaled ? float(w3) / float(im.width) : 1.0f;
    // In the scaled case the window itself isn't cleared; the upscale later covers each of its
    // pixels.
    glBindFramebuffer(GL_FRAMEBUFFER, scaled ? im.fbo : 0);
    glViewport(0, 0, w3, h3);
    glClearColor(im.clearColor.r, im.clearColor.g, im.clearColor.b, 1.0f);
    // glClear obeys the depth mask, so with writes off the old depth would stay.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFrontFace(GL_CW);  // left-handed world: outward faces wind clockwise on screen

    // Opaque front to back (a backdrop's queue puts it after the rest), so covered fragments fail the
    // depth test before they are shaded; transparent far to near; UI by queue then order.
    im.order.resize(im.items.size());
    for (std::size_t i = 0; i < im.order.size(); ++i) im.order[i] = int(i);
    // Among opaque items depth decides before shader, material and mesh, which only group items of
    // equal depth. UI items with equal queues keep the order they were submitted in.
    std::stable_sort(im.order.begin(), im.order.end(), [&](int a, int b) {
        const auto& x = im.items[a];
        const auto& y = im.items[b];
        if (x.pass != y.pass) return x.pass < y.pass;
        if (x.pass == 0) {
            if (x.queue != y.queue) return x.queue < y.queue;
            if (x.depth != y.depth) return x.depth < y.depth;
            if (x.kind != y.kind) return x.kind < y.kind;
            if (x.material != y.material) return x.material < y.material;
            return x.mesh < y.mesh;
        }
        if (x.sortKey != y.sortKey) return x.sortKey < y.sortKey;
        return x.order < y.order;
    });

    const float time = float(Time::unscaledTime());
    const ShaderLibrary& library = shaders();

    // These remember what is bound, so draw sends only changes. The start values stand for nothing
    // bound and force the first item to set everything.
    int currentPass = -1, currentVariant = 0x7fffffff;
    const Material* currentMat = nullptr;
    const MeshGpu* currentMesh = nullptr;
    glActiveTexture(GL_TEXTURE0);
    // The value that attribute 4, the instance colour, has while its array is disabled: white,
    // which leaves colours unchanged.
    glVertexAttrib4f(4, 1, 1, 1, 1);
    im.deferred.clear();
    bool upscaled = !scaled;
    // Copies the 3D to the window, at most once per frame; without scaling the flag starts true
    // and this does nothing.
    auto upscale = [&] {
        if (upscaled) return;
        upscaled = true;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, im.width, im.height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glUseProgram(im.upscaleProgram);
        // The share of the target that holds the picture: 960 pixels drawn in a target 1920 wide
        // give 0.5.
        glUniform2f(im.upscaleScale, float(w3) / float(im.targetW), float(h3) / float(im.targetH));
        glBindTexture(GL_TEXTURE_2D, im.colorTex);
        glBindVertexArray(im.upscaleVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        // The upscale bound its own program and vertex array and switched states off, so the
        // remembered ones no longer hold. Resetting the pass also makes draw forget the material,
        // and with it the texture and culling.
        currentMesh = nullptr;
        currentVariant = 0x7fffffff;
        currentPass = -1;
    };

    // Draws one item, setting state from the outside in: pass, program, material, mesh. A change
    // further out clears the remembered material, since its uniforms and culling must then be set
    // again.
    auto draw = [&](int idx, bool overScaled) {
        const Impl::Item& it = im.items[idx];
        if (it.pass != currentPass) {
            currentPass = it.pass;
            if (overScaled) {
                // World glyphs over the upscaled 3D: sharp, with no depth left to test against.
                glDisable(GL_DEPTH_TEST);
                glDepthMask(GL_FALSE);
                glEnable(GL_BLEND);
                // Colour is weighted by the source alpha, while alpha itself accumulates: 0.5 over
                // 0.5 gives 0.75.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                // Stays unset so that the next ordinary item sets up its own pass instead of
                // inheriting this state.
                currentPass = -1;
            } else if (it.pass == 0) {
                glEnable(GL_DEPTH_TEST);
                glDepthFunc(GL_LEQUAL);
                glDepthMask(GL_TRUE);
                glDisable(GL_BLEND);
            } else if (it.pass == 1) {
                glEnable(GL_DEPTH_TEST);
                // Transparent surfaces are hidden by opaque ones in front but write no depth, so
                // they don't cut holes into each other.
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
        const ResolvedMaterial& rmat = *it.resolved;
        const int variant = im.shaders.Variant(it.kind, rmat.featureMask, rmat.texture != nullptr);
        const Program& pr = im.shaders.ProgramAt(variant);
        if (variant != currentVariant) {
            // Uniform values belong to a program, so switching means sending the frame's values
            // again.
            currentVariant = variant;
            glUseProgram(pr.id);
            // Only the UI base resolves to pass 2, so a shader is used with one of the two
            // projections, not both.
            const glm::mat4& vp = it.pass == 2 ? im.uiProj : im.viewProj;
            glUniformMatrix4fv(pr.viewProj, 1, GL_FALSE, glm::value_ptr(vp));
            glUniform3fv(pr.camPos, 1, glm::value_ptr(im.camPos));
            glUniform3fv(pr.camRight, 1, glm::value_ptr(im.camRight));
            glUniform3fv(pr.camUp, 1, glm::value_ptr(im.camUp));
            glUniform1f(pr.time, time);
            // The direction must not be zero, as normalising it would give NaN.
            const glm::vec3 ld = glm::normalize(lightDirection);
            glUniform3fv(pr.lightDir, 1, glm::value_ptr(ld));
            glUniform3fv(pr.lightColor, 1, glm::value_ptr(lightColor));
            glUniform3fv(pr.sky, 1, glm::value_ptr(ambientSky));
            glUniform3fv(pr.ground, 1, glm::value_ptr(ambientGround));
            // Fog takes the background colour, so distant surfaces fade into the cleared sky.
            glUniform4fv(pr.fogColor, 1, glm::value_ptr(im.clearColor));
            glUniform2f(pr.fog, fogStart, fogEnd);
            // The index is the global's id in the library and a negative location means the
            // program doesn't read it. Values are read now, so one set halfway through the frame
            // applies to earlier recorded draws too.
            for (std::size_t g = 0; g < pr.globals.size(); ++g) {
                if (pr.globals[g] < 0) continue;
                const glm::vec4 v = library.Global(int(g));
                glUniform4fv(pr.globals[g], 1, glm::value_ptr(v));
            }
            glUniform1i(pr.tex, 0);
            currentMat = nullptr;
        }
        if (it.material != currentMat) {
            currentMat = it.material;
            const ResolvedMaterial& m = *it.resolved;
            glUniform4fv(pr.color, 1, glm::value_ptr(m.color));
            glUniform4fv(pr.emission, 1, glm::value_ptr(m.emission));
            glUniform1f(pr.fogOn, m.fog ? 1.0f : 0.0f);
            // Both lengths are checked because the programs may be older than the library: after a
            // failed rebuild the material can have more amounts than the program knows.
            for (std::size_t f = 0; f < pr.amounts.size() && f < m.amounts.size(); ++f)
                if (pr.amounts[f] >= 0) glUniform1f(pr.amounts[f], m.amounts[f]);
            if (m.texture) glBindTexture(GL_TEXTURE_2D, im.res.TextureId(m.texture));
            if (m.cull)
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
        }
        if (it.gpu != currentMesh) {
            currentMesh = it.gpu;
            glBindVertexArray(it.gpu->vao);
        }
        // Attributes 5 to 8 are the four matrix columns. The pointers are moved to the item's
        // first matrix because GL 3.3 has no base-instance draw: first 10 and column 2 give byte
        // 10 * 64 + 2 * 16 = 672.
        if (instancing_) {
            glBindBuffer(GL_ARRAY_BUFFER, im.res.instanceBuffer);
            for (int c = 0; c < 4; ++c) {
                glEnableVertexAttribArray(GLuint(5 + c));
                glVertexAttribPointer(GLuint(5 + c), 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                                      reinterpret_cast<void*>(std::size_t(it.first) * sizeof(glm::mat4) +
                                                              std::size_t(c) * sizeof(glm::vec4)));
            }
            // The enabled state is stored in the mesh's vertex array, which coloured and plain
            // draws share, so both branches must set it.
            if (it.colorFirst >= 0) {
                glBindBuffer(GL_ARRAY_BUFFER, im.res.colorBuffer);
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
    };

    for (int idx : im.order) {
        const Impl::Item& it = im.items[idx];
        // World items need the camera's matrices; UI has its own projection and is drawn
        // regardless.
        if (it.pass != 2 && !im.hasCamera) continue;
        if (it.gpu->indexCount == 0) continue;
        // World text is held back when scaled, to be drawn at full resolution later. It keeps its
        // far-to-near order in the list.
        if (scaled && it.pass == 1 && it.resolved->base == ShaderBase::Text) {
            im.deferred.push_back(idx);
            continue;
        }
        if (it.pass == 2) {
            // The first UI item ends the 3D: upscale, then the held-back text, then UI on top of
            // both.
            if (!upscaled) {
                upscale();
                for (int d : im.deferred) draw(d, true);
                im.deferred.clear();
            }
        }
        draw(idx, false);
    }
    // A frame without UI items still has to bring its 3D to the window.
    if (!upscaled) {
        upscale();
        for (int d : im.deferred) draw(d, true);
    }
    glBindVertexArray(0);
    // Closed after the last draw, so the time covers the upscale and UI as well as the 3D.
    if (im.timing) {
        glEndQuery(GL_TIME_ELAPSED);
        im.queryPending[im.queryNext] = true;
        im.queryNext = (im.queryNext + 1) % Impl::kQueries;
    }
    glDepthMask(GL_TRUE);
    lastFrameDrawCalls_ = drawCalls_;
    lastInstances_ = instances_;
    im.drewFrame = true;
    // The counter is static, so at most five messages are printed in the whole run, shared by all
    // renderers.
    if (GLenum err = glGetError(); err != GL_NO_ERROR) {
        static int reported = 0;
        if (reported++ < 5) fmt::print(stderr, "GL error 0x{:x} in frame\n", unsigned(err));
    }
}

// Reads the window's back buffer at the size of the last frame, and returns false before the first
// EndFrame. Call it before the buffers are swapped, as the back buffer's content is undefined
// afterwards. EndFrame leaves the window's framebuffer bound, which GL_BACK needs.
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
    // Swaps rows from both ends towards the middle: with 5 rows, 0 with 4 and 1 with 3, while row
    // 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = rgba.data() + std::size_t(y) * row;
        std::uint8_t* b = rgba.data() + std::size_t(height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    // Makes the image opaque whatever alpha the shaders and blending left in the buffer.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

}  // namespace zumbra
