#include "game/core/GameAssets.h"

#include "engine/world/WorldLoader.h"

namespace zumbra::game {

GameAssets& GameAssets::Get() {
    static GameAssets assets = [] {
        GameAssets a;
        a.giftTemplate = WorldLoader::LoadTemplate("Gift");
        a.helperBeeTemplate = WorldLoader::LoadTemplate("HelperBee");
        a.showEffectTemplate = WorldLoader::LoadTemplate("ShowEffect");
        a.symbolTemplate = WorldLoader::LoadTemplate("Symbol");
        a.exitCameraAnimationHintPanel = WorldLoader::LoadTemplate("ExitHintPanel");
        return a;
    }();
    return assets;
}

}  // namespace zumbra::game
