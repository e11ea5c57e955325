#pragma once
#include <epoxy/gl.h>

#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace zumbra {
struct Mesh;
struct Texture;
}  // namespace zumbra

namespace zumbra::gl {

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

// What one renderer keeps on the GPU: mesh and texture copies (cached on their owners) and the
// per-frame stream of instance matrices and colours.
class GLResources {
public:
    GLResources();
    // Needs the context current; false when a buffer cannot be made.
    bool Init();
    // Deletes everything still held (context current).
    void Release();

    void FlushDeletes();
    // The mesh's GPU copy, uploaded again when its version changed.
    MeshGpu* Upload(const Mesh& mesh);
    // The texture's GL name; a white texel for none or a broken one.
    GLuint TextureId(const Texture* t);

    // Instance stream: mapped for writing between Map and Unmap.
    void Map();
    void Unmap();

    GLuint instanceBuffer = 0;
    GLuint colorBuffer = 0;
    int instanceCapacity;
    int instanceUsed = 0;
    int colorUsed = 0;
    int neededCapacity = 0;  // grown to at the next frame
    glm::mat4* mapped = nullptr;
    glm::vec4* mappedColors = nullptr;

private:
    std::shared_ptr<DeleteQueue> deletes_ = std::make_shared<DeleteQueue>();
    GLuint whiteTexture_ = 0;
    int generation_;
};

}  // namespace zumbra::gl
