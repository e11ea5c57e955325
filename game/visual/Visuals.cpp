/*
 * Enters the visual behaviours in the world registry under fixed names, each with the public
 * fields that can be set by name. Every Register call opens an entry for one type and the Add
 * calls chained to it pair a field's name with a pointer to the member. The names are plain
 * strings that world files refer to, so renaming a member is caught by the compiler, but changing
 * a string is not and cuts off the files that use it.
 */
#include "game/visual/Visuals.h"

#include "engine/ui/UIBehaviours.h"
#include "engine/world/BehaviourRegistry.h"
#include "game/visual/BeeModel.h"
#include "game/visual/BuildingModels.h"
#include "game/visual/BuildingPlaceholder.h"
#include "game/visual/CurrencyStreamVisual.h"
#include "game/visual/FlowerVisual.h"
#include "game/visual/HoneyHexesVisual.h"
#include "game/visual/HoneyStackVisual.h"
#include "game/visual/IslandVisual.h"
#include "game/visual/ItemModel.h"
#include "game/visual/SeaVisual.h"
#include "game/visual/SparkleVisual.h"

namespace zumbra::game {

void RegisterVisualBehaviours() {
    // The UI behaviours go into the registry from here too, so a caller needs just this one
    // function.
    RegisterUIBehaviours();
    auto& r = BehaviourRegistry::Instance();
    r.Register<IslandVisual>("IslandVisual")
        .Add("size", &IslandVisual::size)
        .Add("depth", &IslandVisual::depth)
        .Add("topSet", &IslandVisual::topSet)
        .Add("topVariant", &IslandVisual::topVariant)
        .Add("locked", &IslandVisual::locked)
        .Add("priceText", &IslandVisual::priceText)
        .Add("waterLevel", &IslandVisual::waterLevel);
    // SeaVisual writes this colour into the one shared water material at every draw, so a new
    // value shows from the next draw.
    r.Register<SeaVisual>("SeaVisual").Add("color", &SeaVisual::color);
    r.Register<BeeModel>("BeeModel")
        .Add("modelOffset", &BeeModel::modelOffset)
        .Add("modelScale", &BeeModel::modelScale)
        .Add("animate", &BeeModel::animate)
        .Add("showCompass", &BeeModel::showCompass)
        .Add("blue", &BeeModel::blue);
    r.Register<HoneyStackVisual>("HoneyStackVisual").Add("count", &HoneyStackVisual::count);
    r.Register<FlowerVisual>("FlowerVisual")
        .Add("flowerType", &FlowerVisual::flowerType)
        .Add("isBig", &FlowerVisual::isBig)
        .Add("petalsShown", &FlowerVisual::petalsShown);
    r.Register<HoneyHexesVisual>("HoneyHexesVisual").Add("groundHeight", &HoneyHexesVisual::groundHeight);
    r.Register<CurrencyStreamVisual>("CurrencyStreamVisual")
        .Add("currency", &CurrencyStreamVisual::currency)
        .Add("source", &CurrencyStreamVisual::source)
        .Add("target", &CurrencyStreamVisual::target)
        .Add("loop", &CurrencyStreamVisual::loop)
        .Add("height", &CurrencyStreamVisual::height);
    r.Register<BuildingPlaceholder>("BuildingPlaceholder")
        .Add("kind", &BuildingPlaceholder::kind)
        .Add("scale", &BuildingPlaceholder::scale)
        .Add("bladeSpeed", &BuildingPlaceholder::bladeSpeed);
    // Field names belong to their own type's entry, so "model" and "scale" here don't clash with
    // those of ItemModel.
    r.Register<BuildingModel>("BuildingModel").Add("model", &BuildingModel::model).Add("scale", &BuildingModel::scale);
    r.Register<HiveRaysVisual>("HiveRaysVisual");
    r.Register<WaterSprayVisual>("WaterSprayVisual")
        .Add("reach", &WaterSprayVisual::reach)
        .Add("height", &WaterSprayVisual::height)
        .Add("drops", &WaterSprayVisual::drops);
    r.Register<ItemModel>("ItemModel").Add("model", &ItemModel::model).Add("scale", &ItemModel::scale);
    // OnCreate reads these once, so values must be in place before it runs. With the defaults,
    // burst 0 and rate 0, nothing is emitted.
    r.Register<SparkleVisual>("SparkleVisual")
        .Add("burst", &SparkleVisual::burst)
        .Add("rate", &SparkleVisual::rate)
        .Add("lifetime", &SparkleVisual::lifetime)
        .Add("size", &SparkleVisual::size)
        .Add("spread", &SparkleVisual::spread)
        .Add("rise", &SparkleVisual::rise)
        .Add("color", &SparkleVisual::color);
    r.Register<RoundShadowVisual>("RoundShadowVisual")
        .Add("color", &RoundShadowVisual::color)
        .Add("radius", &RoundShadowVisual::radius);
}

}  // namespace zumbra::game
