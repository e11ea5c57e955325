#pragma once

namespace zumbra {
class ShaderLibrary;
}

namespace zumbra::game {

// The game's own parts of the shaders: the bee's soft shadow on the ground it flies over
// ("_ReceiveBeeShadow"), the island-shadow tint of what stands below the sea line
// ("_IslandShadow"), the sea's waves (shader "water"), and the two global values they read: the
// bee's ground position "Vector4_28401C60" and the island shadow colour "Color_8B1F0DCE".
// Registering again changes nothing.
void RegisterGameShaders(ShaderLibrary& library);

}  // namespace zumbra::game
