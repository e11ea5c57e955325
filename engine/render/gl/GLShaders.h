#pragma once
#include <epoxy/gl.h>

#include <string>

namespace zumbra::gl {

// The renderer's shader kinds; opaque draws are grouped in this order.
enum ShaderKind { kLit, kUnlit, kParticle, kWater, kUi, kText, kShaderCount };

ShaderKind KindOf(const std::string& shader);

// One linked program and where its uniforms are.
struct Program {
    GLuint id = 0;
    GLint viewProj = -1, camPos = -1, camRight = -1, camUp = -1, time = -1, color = -1, emission = -1,
          tex = -1, hasTex = -1, lightDir = -1, lightColor = -1, sky = -1, ground = -1, fogColor = -1,
          fog = -1, fogOn = -1, bee = -1, shadowTint = -1, beeShadow = -1, islandShadow = -1;
};

// Compiles and links every kind (needs a current context). False and a message on failure; the
// programs made so far are left for DeletePrograms.
bool BuildPrograms(Program (&programs)[kShaderCount], std::string* error);
void DeletePrograms(Program (&programs)[kShaderCount]);

}  // namespace zumbra::gl
