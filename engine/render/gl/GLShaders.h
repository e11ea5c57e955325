#pragma once
#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zumbra {
class ShaderLibrary;
}

namespace zumbra::gl {

// Compiles and links a vertex and a fragment shader (context current); false and the log when
// either step fails.
bool LinkProgram(const std::string& vertex, const std::string& fragment, GLuint& program, std::string* error);

// One linked program and where its uniforms are.
struct Program {
    GLuint id = 0;
    bool owned = true;  // false for a stand-in that shares another shader's program
    bool standIn = false;  // a registered shader that did not build, drawn as "lit"
    GLint viewProj = -1, camPos = -1, camRight = -1, camUp = -1, time = -1, color = -1, emission = -1,
          tex = -1, lightDir = -1, lightColor = -1, sky = -1, ground = -1, fogColor = -1,
          fog = -1, fogOn = -1;
    std::vector<GLint> amounts;  // per shader feature
    std::vector<GLint> globals;  // per global value; -1 where the program does not read it
};

// The programs made from one version of a shader library: one per shader, in the library's order,
// without features or texture; and variants made on first use, one per shader, set of features
// and whether a texture is read, so no fragment runs code its material switched off.
class GLShaderSet {
public:
    GLShaderSet() = default;
    GLShaderSet(const GLShaderSet&) = delete;
    GLShaderSet& operator=(const GLShaderSet&) = delete;
    GLShaderSet(GLShaderSet&& o) noexcept { *this = std::move(o); }
    GLShaderSet& operator=(GLShaderSet&& o) noexcept;
    ~GLShaderSet() { Release(); }

    // Compiles every shader of `library` (context current). When an engine shader does not build:
    // false and the message. A registered shader that does not build draws as "lit", and features
    // that break the engine's shaders are left out; both are logged.
    bool Build(const ShaderLibrary& library, std::string* error);
    void Release();

    bool IsFor(const ShaderLibrary& library) const;
    const Program& For(int shader) const {
        return programs_[shader >= 0 && std::size_t(shader) < programs_.size() ? std::size_t(shader) : 0];
    }
    const std::vector<Program>& programs() const { return programs_; }
    // The variant of `shader` with the features of the bits of `features` and, when `textured`,
    // the texture; made (context current) when first asked for. The number names it for ProgramAt
    // until the set is built again.
    int Variant(int shader, std::uint32_t features, bool textured);
    const Program& ProgramAt(int variant) const;
    std::size_t variantCount() const { return variants_.size(); }

private:
    bool BuildAll(const ShaderLibrary& library, std::string* error);

    std::vector<Program> programs_;
    std::vector<std::pair<std::uint64_t, Program>> variants_;
    bool withFeatures_ = false;
    const ShaderLibrary* library_ = nullptr;
    std::uint64_t version_ = 0;
};

}  // namespace zumbra::gl
