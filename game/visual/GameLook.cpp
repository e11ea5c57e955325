#include "game/visual/GameLook.h"

#include <fmt/core.h>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "game/bee/Bee.h"
#include "game/currency/Currency.h"
#include "game/currency/CurrencyLabel.h"
#include "game/flowers/Flower.h"
#include "game/core/GameContext.h"
#include "game/core/GameUtil.h"
#include "game/camera/WaterScaler.h"
#include "game/visual/BeeArrowVisual.h"
#include "game/visual/BeeModel.h"
#include "game/visual/BuildingPlaceholder.h"
#include "game/visual/FlowerVisual.h"
#include "game/visual/GameShaders.h"
#include "game/visual/IslandVisual.h"
#include "game/visual/ItemModel.h"
#include "game/visual/SeaVisual.h"
#include "game/world/Bridge.h"
#include "game/world/InteractiveObject.h"
#include "game/world/Island.h"

namespace zumbra::game {


void GameLook::AttachTo(Scene& scene) {
    if (Engine* e = scene.engine()) RegisterGameShaders(e->renderer().shaders());
    if (scene.FindFirst<GameLook>(true)) return;
    scene.CreateObject("GameLook")->AddBehaviour<GameLook>();
}

void GameLook::OnCreate() {
    GameContext& world = GameContext::Get();
    if (!world.gameManager) return;
    for (Island* island : world.islands) {
        // Under the inner object, so the visibility volume hides it off screen; it follows the
        // ground box's height (sunk while locked, rising when bought) but stays shown while the
        // box is hidden, so a locked island's price sign can be seen.
        SceneObject* look = scene().CreateObject("Look", &island->object());
        auto* v = look->AddBehaviour<IslandVisual>();
        const Bounds b = island->bounds;
        v->size = {b.extents.x * 2.0f, b.extents.z * 2.0f};
        if (auto* data = island->outer().Get<IslandData>()) {
            v->topSet = data->texturesSet;
            if (data->topTexture >= 0) v->topVariant = data->topTexture;
        }
        v->locked = island->locked;
        islands_.push_back({island, v});
    }
    // Stand-in models for the island objects and exit gates that have no model of their own yet.
    static const std::pair<std::string_view, const char*> kModels[] = {
        {"hive", "Hive"},       {"windmill", "Windmill"}, {"upgradeBuilding", "UpgradeBuilding"},
        {"swarm", "SwarmHive"}, {"chest", "Chest"},       {"cage", "Cage"},
        {"gift", "Gift"},       {"lock", "Padlock"}};
    // Objects whose template gives them a model of their own (a padlock) keep it.
    auto hasModel = [](SceneObject& o) {
        if (o.Get<BuildingPlaceholder>() || o.Get<ItemModel>()) return true;
        for (SceneObject* c : o.children())
            if (c->Get<ItemModel>()) return true;
        return false;
    };
    for (InteractiveObject* o : world.interactiveObjects) {
        if (!o || hasModel(o->object())) continue;
        for (auto& [kind, model] : kModels)
            if (kind == o->kind()) o->object().AddBehaviour<BuildingPlaceholder>()->kind = model;
    }
    for (ExitIsland* e : world.exits)
        if (e->exit && !e->exit->object().Get<BuildingPlaceholder>())
            e->exit->object().AddBehaviour<BuildingPlaceholder>()->kind = "Exit";
    for (Flower* f : world.flowers) {
        SceneObject* host = f->flowerTop ? f->flowerTop.get() : &f->object();
        auto* v = host->AddBehaviour<FlowerVisual>();
        v->flowerType = f->flowerType;
        v->isBig = f->isBig;
        flowers_.push_back({f, v});
    }
    if (WaterScaler::instance) WaterScaler::instance->object().AddBehaviour<SeaVisual>();
    if (Bee* bee = Bee::instance) {
        auto* model = bee->object().AddBehaviour<BeeModel>();
        model->animate = true;
        model->showCompass = bool(bee->compassArrow);
        scene().CreateObject("BeeArrow", &object())->AddBehaviour<BeeArrowVisual>()->beeModel = model;
    }
    // The heads-up display and the screens belong to the UI manager, headless runs included.
}

void GameLook::LateFrameUpdate() {
    for (auto& p : islands_) {
        if (!p.island || !p.visual) continue;
        Island& i = *p.island;
        SceneObject& look = p.visual->object();
        const glm::vec3 base = i.object().position();
        look.SetPosition({base.x, i.box ? i.box->position().y : base.y, base.z});
        // A locked island shows its sign only once land next to it can be reached; a bridge below
        // its level shows the level instead of the price.
        const bool sign = i.locked && i.unlockContainer && i.unlockContainer->activeInHierarchy();
        p.visual->locked = sign;
        if (sign) {
            const auto* bridge = dynamic_cast<const Bridge*>(&i);
            const CurrencyLabel* label = i.textLabel.get();
            if (bridge && bridge->levelSignShown()) {
                p.visual->priceText = "Lv " + bridge->levelText;
                p.visual->priceFontSize = 36.0f;
            } else if (label && !label->text.empty()) {
                // What the island's vault wrote: the price, or the paid amount over the price.
                if (p.visual->priceText != label->text) p.visual->priceText = label->text;
                p.visual->priceFontSize = label->fontSize;
            } else {
                p.visual->priceText = GameUtil::FormatNumber(i.price) + CurrencyIcon::Icon(i.unlockCurrency);
                p.visual->priceFontSize = 36.0f;
            }
        }
    }
    for (auto& p : flowers_)
        if (p.flower && p.visual) p.visual->petalsShown = p.flower->ShownPetals();
}

}  // namespace zumbra::game
