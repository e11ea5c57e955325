/*
 * Builds the set of shared assets for a world: templates read through WorldLoader, and currency
 * items and a shadow whose meshes are made in code. Load returns a new set owned by the caller,
 * while Get hands out the one held by the current GameContext. The currency slots are filled by
 * fixed index, so their order must match the one the header gives.
 */
#include "game/core/GameAssets.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/audio/Audio.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"
#include "engine/world/WorldLoader.h"
#include "game/core/GameContext.h"

namespace zumbra::game {

namespace {

std::shared_ptr<Material> MakeMaterial(const char* name, const char* shader, bool transparent = false) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->SetShader(shader);
    m->SetTransparent(transparent);
    return m;
}

// Tick sounds are short authored clips; without sound files they are silent clips of their length.
std::shared_ptr<AudioClip> TickClip(const char* name) {
    // The name matters beyond labelling: PlaySound passes it on as the audio name, under which the
    // last play time is kept.
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->lengthOverride = 0.08f;
    return c;
}

void BuildCurrencyItems(GameAssets& a) {
    const glm::vec4 honeySide(0.95f, 0.62f, 0.08f, 1), honeyCap(1.0f, 0.78f, 0.2f, 1);
    const glm::vec4 gold(1.0f, 0.8f, 0.18f, 1);
    const glm::vec4 blue(0.35f, 0.78f, 1.0f, 1), blueDeep(0.2f, 0.5f, 0.95f, 1);
    auto& honey = a.currencyStreamData[0];
    honey.mesh = MeshBuilder().HexPrism({0, 0, 0}, 0.74f, 0.55f, 2, honeySide, honeyCap).Build("HoneyHex");
    honey.material = MakeMaterial("Honey", "lit");
    honey.audioClip = TickClip("HoneyTick");
    auto& money = a.currencyStreamData[1];
    // Starting at -0.12, half the height of 0.24, centres the coin on the origin. The quarter turn
    // about x then swings its axis from y to z, so the flat faces look along z.
    money.mesh = MeshBuilder()
                     .Cylinder({0, -0.12f, 0}, 0.7f, 0.7f, 0.24f, 16, gold)
                     .Transform(glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), glm::vec3(1, 0, 0)), true)
                     .Build("Coin");
    money.material = MakeMaterial("Coin", "lit");
    money.audioClip = TickClip("CoinTick");
    auto& diamonds = a.currencyStreamData[2];
    // The half turn stands between the two cylinders because it is meant for the first alone: it
    // points the cone's tip down, and the crown added afterwards stays upright on the shared 0.6
    // rim.
    diamonds.mesh = MeshBuilder()
                        .Cylinder({0, 0, 0}, 0.6f, 0.0f, 0.9f, 6, blueDeep)
                        .Transform(glm::rotate(glm::mat4(1.0f), glm::pi<float>(), glm::vec3(1, 0, 0)))
                        .Cylinder({0, 0, 0}, 0.6f, 0.3f, 0.3f, 6, blue)
                        .Build("Diamond");
    diamonds.material = MakeMaterial("Diamond", "lit");
    diamonds.audioClip = TickClip("DiamondTick");
    a.roundShadowMesh = MeshBuilder()
                            .Disc({0, 0, 0}, 0.9f, 6, glm::vec4(0, 0, 0, 0.35f), glm::vec4(0, 0, 0, 0))
                            .Build("RoundShadow");
    // Transparent, since the disc's vertex colours fade from an alpha of 0.35 to 0.
    a.roundShadowMaterial = MakeMaterial("RoundShadow", "unlit", true);
}

}  // namespace

GameAssets& GameAssets::Get() { return GameContext::Get().assets(); }

std::unique_ptr<GameAssets> GameAssets::Load() {
    auto a = std::make_unique<GameAssets>();
    a->giftTemplate = WorldLoader::LoadTemplate("Gift");
    a->helperBeeTemplate = WorldLoader::LoadTemplate("HelperBee");
    a->showEffectTemplate = WorldLoader::LoadTemplate("ShowEffect");
    a->symbolTemplate = WorldLoader::LoadTemplate("Symbol");
    a->exitCameraAnimationHintPanel = WorldLoader::LoadTemplate("ExitHintPanel");
    BuildCurrencyItems(*a);
    return a;
}

}  // namespace zumbra::game
