#include "engine/render/gl/GLShaders.h"

namespace zumbra::gl {

namespace {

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

}  // namespace

ShaderKind KindOf(const std::string& s) {
    if (s == "lit") return kLit;
    if (s == "unlit") return kUnlit;
    if (s == "particle") return kParticle;
    if (s == "water") return kWater;
    if (s == "ui") return kUi;
    if (s == "text") return kText;
    return kLit;
}

bool BuildPrograms(Program (&programs)[kShaderCount], std::string* error) {
    for (int k = 0; k < kShaderCount; ++k) {
        const std::string head = std::string("#version 330 core\n") + kDefines[k];
        GLuint vs = Compile(GL_VERTEX_SHADER, head + kVertex, error);
        if (!vs) return false;
        GLuint fs = Compile(GL_FRAGMENT_SHADER, head + kFragment, error);
        if (!fs) {
            glDeleteShader(vs);
            return false;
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
            return false;
        }
        Program& pr = programs[k];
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
    return true;
}

void DeletePrograms(Program (&programs)[kShaderCount]) {
    for (auto& p : programs) {
        if (p.id) glDeleteProgram(p.id);
        p = Program{};
    }
}

}  // namespace zumbra::gl
