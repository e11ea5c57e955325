#pragma once
// The game's visual behaviours. They read plain public state (a position, a count, a colour set,
// a petal count) and can be attached by world files, or bound to the rule objects whose state
// they draw (the game manager binds the hexes, the bee's stack and stream and the falling petals):
//   IslandVisual, SeaVisual, BeeModel, HoneyStackVisual, FlowerVisual, HoneyHexesVisual,
//   CurrencyStreamVisual, FallingPetalsVisual, BuildingPlaceholder, ItemModel, RoundShadowVisual;
//   shared meshes and materials in VisualAssets.

namespace zumbra::game {

// Registers the visual behaviours (and the engine's UI behaviours) with the world registry.
void RegisterVisualBehaviours();

}  // namespace zumbra::game
