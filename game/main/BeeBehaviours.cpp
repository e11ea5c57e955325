// The helper bees' behaviours in the world vocabulary.
#include "engine/world/BehaviourRegistry.h"
#include "game/world/HelperBeesManager.h"

namespace zumbra::game {

void RegisterBeeBehaviours() {
    auto& r = BehaviourRegistry::Instance();
    r.Register<HelperBee>("HelperBee").Add("leftWing", &HelperBee::leftWing).Add("rightWing", &HelperBee::rightWing);
    r.Register<HelperBeeSymbol>("HelperBeeSymbol").Add("bee", &HelperBeeSymbol::bee);
    r.Register<SuperBeeSymbol>("SuperBeeSymbol").Add("sSign", &SuperBeeSymbol::sSign);
}

}  // namespace zumbra::game
