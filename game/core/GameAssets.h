#pragma once
#include <array>
#include <memory>

#include "engine/world/Template.h"

namespace zumbra {
struct Mesh;
struct Material;
struct AudioClip;
}  // namespace zumbra

namespace zumbra::game {

// A flying currency item of one currency: its look and its sounds.
struct CurrencyStreamData {
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    std::shared_ptr<AudioClip> audioClip;       // tick sound of a transfer
    std::shared_ptr<AudioClip> startAudioClip;  // once when a transfer starts (may be empty)
};

// Templates of the game (from content/templates/) and the currency items' meshes, loaded for each
// world on first use (the content folder may differ between worlds and tests).
class GameAssets {
public:
    // The running world's assets.
    static GameAssets& Get();
    static std::unique_ptr<GameAssets> Load();
    Template giftTemplate;
    Template helperBeeTemplate;
    Template showEffectTemplate;
    Template symbolTemplate;
    Template exitCameraAnimationHintPanel;
    // By currency: honey 0 (also the flying and stacked honey hexes), money 1, diamonds 2.
    std::array<CurrencyStreamData, 3> currencyStreamData;
    std::shared_ptr<Mesh> roundShadowMesh;  // under each flying hex
    std::shared_ptr<Material> roundShadowMaterial;
};

}  // namespace zumbra::game
