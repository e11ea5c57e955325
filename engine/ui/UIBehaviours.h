#pragma once

namespace zumbra {

// Registers the UI and particle behaviours with the world files' registry: Canvas, RectFrame,
// Image, Text, Button, WorldText, SafeAreaFitter, ParticleSystem.
void RegisterUIBehaviours();

}  // namespace zumbra
