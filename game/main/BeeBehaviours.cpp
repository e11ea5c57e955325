// The helper bees' and the swarm's behaviours in the world vocabulary.
#include "engine/world/BehaviourRegistry.h"
#include "game/core/GameContext.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/world/WorldLoader.h"
#include "game/ui/AddBeeButtonView.h"
#include "game/ui/UIManager.h"
#include "game/world/HelperBeesManager.h"
#include "game/world/SwarmHive.h"

namespace zumbra::game {

// RegisterGameBehaviours calls this, so these types join the same registry as the rest. Each
// string is the authored name of the member beside it.
void RegisterBeeBehaviours() {
    auto& r = BehaviourRegistry::Instance();
    r.Register<HelperBee>("HelperBee").Add("leftWing", &HelperBee::leftWing).Add("rightWing", &HelperBee::rightWing);
    r.Register<HelperBeeSymbol>("HelperBeeSymbol").Add("bee", &HelperBeeSymbol::bee);
    r.Register<SuperBeeSymbol>("SuperBeeSymbol").Add("sSign", &SuperBeeSymbol::sSign);
    r.Register<SwarmBee>("SwarmBee")
        .Add("bee", &SwarmBee::bee)
        .Add("leftWing", &SwarmBee::leftWing)
        .Add("rightWing", &SwarmBee::rightWing);
    r.Register<RingBee>("RingBee")
        .Add("center", &RingBee::center)
        .Add("bee", &RingBee::bee)
        .Add("speed", &RingBee::speed)
        .Add("leftWing", &RingBee::leftWing)
        .Add("rightWing", &RingBee::rightWing);
    // The five fields shared by interactive objects, the same ones as ObjectFields in
    // GameBehaviours.cpp; a change to one list has to be made in the other. It hands f back so
    // that siteFields can go on chaining.
    auto objectFields = [](auto f) {
        f.Add("alwaysUpdate", &InteractiveObject::alwaysUpdate)
            .Add("itemId", &InteractiveObject::itemId)
            .Add("unlockItemId", &InteractiveObject::unlockItemId)
            .Add("hintPanel", &InteractiveObject::hintPanel)
            .Add("dontUpdate", &InteractiveObject::dontUpdate);
        return f;
    };
    objectFields(r.Register<SwarmHive>("SwarmHive")
                     .Add("swarmBeeTemplate", &SwarmHive::swarmBeeTemplate)
                     .Add("diamondsSource", &SwarmHive::diamondsSource)
                     .Add("textLabel", &SwarmHive::textLabel)
                     .Add("areaSize", &SwarmHive::areaSize));
    // Adds the four construction site fields to the five above, so BuildSwarm and Swarm take nine
    // each.
    auto siteFields = [&](auto f) {
        objectFields(f)
            .Add("buySign", &ConstructionSite::buySign)
            .Add("building", &ConstructionSite::building)
            .Add("changeEffectTemplate", &ConstructionSite::changeEffectTemplate)
            .Add("checkpointPosition", &ConstructionSite::checkpointPosition);
    };
    siteFields(r.Register<BuildSwarm>("BuildSwarm"));
    siteFields(r.Register<Swarm>("Swarm"));
}

// The screens the swarm hives and the add-bee button open, once the world's UI exists.
void ConnectBeeScreens(GameContext& context) {
    // Only build sites of type BuildSwarm that have a hive are connected; other objects fail the
    // cast and are skipped.
    for (InteractiveObject* o : context.interactiveObjects) {
        auto* site = dynamic_cast<BuildSwarm*>(o);
        SwarmHive* hive = site ? site->hive() : nullptr;
        if (!hive) continue;
        // The hive keeps this callback itself, so the captured pointer is used only through the
        // hive it points to. The UI is looked up when the callback runs, and without one buy is
        // dropped uncalled.
        hive->showUpgradeScreen = [hive](int level, std::function<void()> buy) {
            if (UIManager* ui = UIManager::instance) ui->ShowHiveUpgradeScreen(hive, level, std::move(buy));
        };
        hive->hideUpgradeScreen = [hive] {
            if (UIManager* ui = UIManager::instance) ui->HideHiveUpgradeScreen(hive);
        };
    }
    if (HelperBeesManager* m = context.helperBeesManager)
        m->addBeeButton.showNoAdPopup = [] {
            if (UIManager* ui = UIManager::instance) ui->ShowNoVideo();
        };
    // The add-bee button on the heads-up display, under the counters.
    UIManager* ui = UIManager::instance;
    // Each lookup passes null on to the next, so a missing UI, canvas or safe area ends in the
    // return below. The hive callbacks are already set by then.
    Canvas* hud = ui ? ui->hud().canvas : nullptr;
    SceneObject* area = hud ? hud->object().Find("SafeArea") : nullptr;
    if (!area) return;
    const Template t = WorldLoader::LoadTemplate("AddBeeButton");
    SceneObject* button = t ? WorldLoader::Instantiate(area->scene(), t, area) : nullptr;
    if (!button) return;
    // The view lives on an object of its own beside the button and is given the button through
    // Bind.
    SceneObject* holder = area->scene().CreateObject("AddBeeButtonView", area);
    holder->AddBehaviour<AddBeeButtonView>()->Bind(button);
}

}  // namespace zumbra::game
