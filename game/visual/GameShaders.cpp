#include "game/visual/GameShaders.h"

#include "engine/render/ShaderLibrary.h"

namespace zumbra::game {

void RegisterGameShaders(ShaderLibrary& library) {
    // Far away until the bee sets it: no shadow anywhere.
    library.RegisterGlobal({"Vector4_28401C60", "uBee", glm::vec4(1e6f)});
    library.RegisterGlobal({"Color_8B1F0DCE", "uShadowTint", glm::vec4(0.16f, 0.3f, 0.45f, 1.0f)});
    // Darkens upward faces in a soft disc around the bee's ground position. Without branches:
    // software GL runs both sides of one anyway.
    library.RegisterFeature({"BeeShadow", "_ReceiveBeeShadow", R"(
    vec2 d = vWorld.xz - uBee.xz;
    float s = (1.0 - smoothstep(0.64, 6.76, dot(d, d))) * step(0.5, vUp);
    c *= 1.0 - 0.38 * s * amount;
)"});
    // Below the sea line the ground fades towards the world's shadow colour, 5 units deep. Linear
    // in the height over the faces that matter (the island sides, between their corners), so it is
    // worked out per vertex.
    library.RegisterFeature({"IslandShadow", "_IslandShadow", R"(
    float t = clamp(-vWorld.y / 5.0, 0.0, 1.0) * amount;
    c = mix(c, uShadowTint.rgb, t * 0.85);
)", true});
    // Rolling waves lift the grid; a ripple pattern lightens its colour and sparkles drift over it.
    library.RegisterShader({"water", R"(
    w.y += 0.18 * sin(w.x * 0.21 + uTime * 1.3) + 0.12 * sin(w.z * 0.27 - uTime * 1.1);
    vec2 p = w.xz;
    float w1 = sin(p.x * 0.35 + uTime * 0.9) * sin(p.y * 0.31 - uTime * 0.7);
    float w2 = sin((p.x + p.y) * 0.55 + uTime * 1.7);
    float ripple = w1 * 0.5 + w2 * 0.25;
    vec3 light = mix(base.rgb, vec3(1.0), 0.28);
    vec3 col = mix(base.rgb, light, smoothstep(0.35, 0.75, ripple));
    float sparkle = smoothstep(0.9, 0.98, sin(p.x * 1.3 + uTime * 2.0) * sin(p.y * 1.1 - uTime * 1.6));
    return vec4(mix(col, vec3(1.0), sparkle * 0.45), base.a);
)"});
}

}  // namespace zumbra::game
