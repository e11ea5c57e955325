/*
 * Fills the shared BehaviourRegistry with the behaviour types and the members that authored
 * content can set on them by name. The templates at the top hold the field groups that related
 * types share: bridges build on the island group and construction sites on the object group. Plain
 * members are bound through Add with a member pointer, while values that need parsing or checking
 * use Custom callbacks, which report failure by returning false with a message.
 * RegisterGameBehaviours is the entry point and finishes by calling the functions that register
 * the bee, visual and screen behaviours.
 */
#include "game/main/GameBehaviours.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/RectFrame.h"
#include "engine/world/BehaviourRegistry.h"
#include "game/util/AnimateTRS.h"
#include "game/bee/AnimatedBee.h"
#include "game/currency/AutoCounterLabel.h"
#include "game/bee/Bee.h"
#include "game/currency/CurrencyLabel.h"
#include "game/flowers/Flower.h"
#include "game/flowers/FlowerParticles.h"
#include "game/bee/Obstacle.h"
#include "game/bee/TouchJoystick.h"
#include "game/camera/WaterScaler.h"
#include "game/main/GameManager.h"
#include "game/core/VisibilityManager.h"
#include "game/ui/GameOverlay.h"
#include "game/ui/HintPanel.h"
#include "game/ui/ScreenBehaviours.h"
#include "game/ui/TutorialManager.h"
#include "game/ui/UIManager.h"
#include "game/world/Bridge.h"
#include "game/world/Cage.h"
#include "game/world/Chest.h"
#include "game/world/BuySign.h"
#include "game/world/ConstructionSite.h"
#include "game/world/Gift.h"
#include "game/world/Hive.h"
#include "game/world/InteractiveObject.h"
#include "game/world/Island.h"
#include "game/world/Lock.h"
#include "game/world/ObjectPlaceholder.h"
#include "game/world/TaskSign.h"
#include "game/world/UnlockableIsland.h"
#include "game/world/UpgradeBuilding.h"
#include "game/world/Windmill.h"
#include "game/visual/Visuals.h"

namespace zumbra::game {

// Declared by hand here, so the name, signature and namespace must stay the same as in the
// definition, or the program will not link.
void RegisterBeeBehaviours();  // BeeBehaviours.cpp

namespace {
// T is the concrete type being registered, so inherited members are reached through it and one
// list serves every kind of island and bridge. It returns nothing, so a type's own fields are
// chained onto Register first and the result is passed in, as ExitIsland does.
template <class T>
void IslandFields(BehaviourRegistry::Fields<T> f) {
    f.Add("unlockCurrency", &T::unlockCurrency)
        .Add("price", &T::price)
        .Add("box", &T::box)
        .Add("pricePanel", &T::pricePanel)
        .Add("flowersContainer", &T::flowersContainer)
        .Add("textLabel", &T::textLabel)
        .Add("baseColor", &T::baseColor)
        .Add("hintPanel", &T::hintPanel);
}
// A bridge takes the eight island fields plus four of its own, twelve in all.
template <class T>
void BridgeFields(BehaviourRegistry::Fields<T> f) {
    IslandFields(f);
    // Authored names have to match these strings letter for letter, including levleTextLabel.
    f.Add("bridgeId", &T::bridgeId)
        .Add("levelToUnlock", &T::levelToUnlock)
        .Add("levelPanel", &T::levelPanel)
        .Add("levleTextLabel", &T::levleTextLabel);
}
// SwarmHive, BuildSwarm and Swarm do not pass through here: BeeBehaviours.cpp repeats this list in
// a lambda, so a field added here reaches them only if it is added there too.
template <class T>
void ObjectFields(BehaviourRegistry::Fields<T> f) {
    f.Add("alwaysUpdate", &T::alwaysUpdate)
        .Add("itemId", &T::itemId)
        .Add("unlockItemId", &T::unlockItemId)
        .Add("hintPanel", &T::hintPanel)
        .Add("dontUpdate", &T::dontUpdate);
}

// Object fields first, then four for the site itself, nine in total. The siteFields lambda in
// BeeBehaviours.cpp mirrors this list and has to be kept in step with it.
template <class T>
void SiteFields(BehaviourRegistry::Fields<T> f) {
    ObjectFields(f);
    f.Add("buySign", &T::buySign)
        .Add("building", &T::building)
        .Add("changeEffectTemplate", &T::changeEffectTemplate)
        .Add("checkpointPosition", &T::checkpointPosition);
}
}  // namespace

void RegisterGameBehaviours() {
    // Bound by reference so that the entries land in the shared registry and not in a local copy.
    auto& r = BehaviourRegistry::Instance();
    r.Register<GameManager>("GameManager").Add("worldId", &GameManager::worldId).Add("cameraDelta", &GameManager::cameraDelta);
    r.Register<Bee>("Bee")
        .Add("acceleration", &Bee::acceleration)
        .Add("maxSpeed", &Bee::maxSpeed)
        .Add("tutorialPosition", &Bee::tutorialPosition)
        .Add("compassArrow", &Bee::compassArrow)
        .Add("diamondsTarget", &Bee::diamondsTarget)
        .Add("stackAnchor", &Bee::stackAnchor)
        .Add("animatedBee", &Bee::animatedBee);
    r.Register<AnimatedBee>("AnimatedBee")
        .Add("model", &AnimatedBee::model)
        .Add("leftWing", &AnimatedBee::leftWing)
        .Add("rightWing", &AnimatedBee::rightWing);
    r.Register<TouchJoystick>("TouchJoystick")
        .Add("radius", &TouchJoystick::radius)
        .Add("ring", &TouchJoystick::ring)
        .Add("handle", &TouchJoystick::handle);
    // A type registered without Add is known by its name but gets no settable fields here.
    r.Register<WaterScaler>("WaterScaler");
    r.Register<VisibilityManager>("VisibilityManager");
    r.Register<ObjVisibility>("ObjVisibility").Add("visObject", &ObjVisibility::visObject);
    r.Register<AnimateTRS>("AnimateTRS")
        .Add("targetPosition", &AnimateTRS::targetPosition)
        .Add("targetScale", &AnimateTRS::targetScale)
        .Add("targetRotation", &AnimateTRS::targetRotation)
        .Add("speed", &AnimateTRS::speed);
    // Field names belong to their type: this price is separate from the price of Island,
    // BridgeData, Cage or BuySign, though the text is the same.
    r.Register<IslandData>("IslandData")
        .Add("price", &IslandData::price)
        .Add("texturesSet", &IslandData::texturesSet)
        .Add("topTexture", &IslandData::topTexture)
        .Add("giftValue", &IslandData::giftValue)
        .Add("lastY", &IslandData::lastY)
        .Add("lastRotY", &IslandData::lastRotY);
    IslandFields(r.Register<Island>("Island"));
    BridgeFields(r.Register<Bridge>("Bridge"));
    // Adds up to thirteen fields: lockTemplate, the four bridge fields and the eight island
    // fields. T is RVBridge throughout, because it is deduced from the Fields object passed in.
    BridgeFields(r.Register<RVBridge>("RVBridge").Add("lockTemplate", &RVBridge::lockTemplate));
    r.Register<BridgeData>("BridgeData")
        .Add("price", &BridgeData::price)
        .Add("level", &BridgeData::level)
        .Add("bridgeId", &BridgeData::bridgeId)
        .Add("currency", &BridgeData::currency)
        .Add("lastY", &BridgeData::lastY)
        .Add("lastRotY", &BridgeData::lastRotY);
    // The shared price from IslandFields stays settable beside exitPrice; the two are separate
    // members.
    IslandFields(r.Register<ExitIsland>("ExitIsland")
                     .Add("exitPrice", &ExitIsland::exitPrice)
                     .Add("exitTemplate", &ExitIsland::exitTemplate));
    r.Register<ExitMarker>("ExitMarker")
        .Add("textLabel", &ExitMarker::textLabel)
        .Add("exitText", &ExitMarker::exitText)
        .Add("diamondsTarget", &ExitMarker::diamondsTarget)
        .Add("lockedEffect1", &ExitMarker::lockedEffect1)
        .Add("lockedEffect2", &ExitMarker::lockedEffect2)
        .Add("unlockedEffect1", &ExitMarker::unlockedEffect1)
        .Add("unlockedEffect2", &ExitMarker::unlockedEffect2)
        .Add("ring", &ExitMarker::ring)
        .Add("beeConfetti", &ExitMarker::beeConfetti);
    r.Register<ShowExit>("ShowExit");
    // unlockItemId is listed here because IslandFields does not contain it; interactive objects
    // get a field of the same name from ObjectFields.
    IslandFields(r.Register<UnlockableIsland>("UnlockableIsland")
                     .Add("lockTemplate", &UnlockableIsland::lockTemplate)
                     .Add("lockId", &UnlockableIsland::lockId)
                     .Add("unlockItemId", &UnlockableIsland::unlockItemId));
    r.Register<LockMarker>("LockMarker").Add("lockObject", &LockMarker::lockObject);
    r.Register<Flower>("Flower")
        .Add("flowerType", &Flower::flowerType)
        .Add("isBig", &Flower::isBig)
        .Add("flowerTop", &Flower::flowerTop);
    // Makes the parser for one of the manager's three flower members. The member pointer says
    // which one, so smallFlower, middleFlower and bigFlower share the same code.
    auto flowerDef = [](FlowerDef FlowersManager::*def) {
        // def is captured by value because the callback outlives this call. The result and message
        // of FromAuthored are passed on unchanged, so a bad petal or economy value is reported as
        // a failure of the whole flower field.
        return [def](FlowersManager& m, const AuthoredValue& v, LoadContext&, std::string& err) {
            return FlowerDef::FromAuthored(m.*def, v, err);
        };
    };
    // The three base timings are plain floats and use Add; the flower definitions are nested
    // records and need Custom.
    r.Register<FlowersManager>("FlowersManager")
        .Add("baseEatTime", &FlowersManager::baseEatTime)
        .Add("baseHexInterval", &FlowersManager::baseHexInterval)
        .Add("baseReviveTime", &FlowersManager::baseReviveTime)
        .Custom("smallFlower", flowerDef(&FlowersManager::smallFlower))
        .Custom("middleFlower", flowerDef(&FlowersManager::middleFlower))
        .Custom("bigFlower", flowerDef(&FlowersManager::bigFlower));
    r.Register<FlowerParticles>("FlowerParticles");
    r.Register<ObstacleCircle>("ObstacleCircle").Add("radius", &ObstacleCircle::radius);
    r.Register<ObstacleBox>("ObstacleBox")
        .Add("blockDistance", &ObstacleBox::blockDistance)
        .Add("actionDistance", &ObstacleBox::actionDistance);
    r.Register<CurrencyLabel>("CurrencyLabel");
    r.Register<AutoCounterLabel>("AutoCounterLabel");
    // The base type can be placed as it is, with just the five shared fields.
    ObjectFields(r.Register<InteractiveObject>("InteractiveObject"));
    ObjectFields(r.Register<GameItem>("GameItem")
                     .Add("iconSpriteId", &GameItem::iconSpriteId)
                     .Add("shadow", &GameItem::shadow)
                     .Add("rotationSpeed", &GameItem::rotationSpeed)
                     .Add("upDownSpeed", &GameItem::upDownSpeed)
                     .Add("upDownDeltaY", &GameItem::upDownDeltaY)
                     .Add("showCameraAnimation", &GameItem::showCameraAnimation)
                     .Add("showBeeArrow", &GameItem::showBeeArrow));
    ObjectFields(r.Register<Lock>("Lock")
                     .Add("lockObject", &Lock::lockObject)
                     .Add("keyAnchor", &Lock::keyAnchor)
                     .Add("keyTemplate", &Lock::keyTemplate)
                     .Add("rotTimeSpeed", &Lock::rotTimeSpeed));
    r.Register<KeyUnlockAnimation>("KeyUnlockAnimation");
    ObjectFields(r.Register<Chest>("Chest")
                     .Add("currency", &Chest::currency)
                     .Add("initialValue", &Chest::initialValue)
                     .Add("top", &Chest::top)
                     .Add("bottom", &Chest::bottom)
                     .Add("source", &Chest::source)
                     .Add("textLabel", &Chest::textLabel)
                     .Add("keyAnchor", &Chest::keyAnchor)
                     .Add("keyTemplate", &Chest::keyTemplate));
    // Thirteen fields of its own and the five shared ones make Cage the longest list in this
    // function.
    ObjectFields(r.Register<Cage>("Cage")
                     .Add("currency", &Cage::currency)
                     .Add("price", &Cage::price)
                     .Add("beesCount", &Cage::beesCount)
                     .Add("reloadTime", &Cage::reloadTime)
                     .Add("showRVUnlock", &Cage::showRVUnlock)
                     .Add("top", &Cage::top)
                     .Add("bottom", &Cage::bottom)
                     .Add("dust", &Cage::dust)
                     .Add("moneyTarget", &Cage::moneyTarget)
                     .Add("textLabel", &Cage::textLabel)
                     .Add("timerLabel", &Cage::timerLabel)
                     .Add("newBeesLabel", &Cage::newBeesLabel)
                     .Add("cageBeeTemplate", &Cage::cageBeeTemplate));
    r.Register<CageBee>("CageBee").Add("leftWing", &CageBee::leftWing).Add("rightWing", &CageBee::rightWing);
    r.Register<BuySign>("BuySign")
        .Add("sign", &BuySign::sign)
        .Add("hammer", &BuySign::hammer)
        .Add("saw", &BuySign::saw)
        .Add("textLabel", &BuySign::textLabel)
        .Add("hexTarget", &BuySign::hexTarget)
        .Add("price", &BuySign::price)
        .Add("currency", &BuySign::currency);
    // The authored names of the last four fields drop the leading underscore of their members, so
    // renaming a member leaves the content's names as they are.
    r.Register<TaskSign>("TaskSign")
        .Add("notificationSign", &TaskSign::notificationSign)
        .Add("progressCircle", &TaskSign::progressCircle)
        .Add("greenFill", &TaskSign::greenFill)
        .Add("counterText", &TaskSign::counterText)
        .Add("minScale", &TaskSign::_minScale)
        .Add("maxScale", &TaskSign::_maxScale)
        .Add("minDistFromCamera", &TaskSign::_minDistFromCamera)
        .Add("maxDistFromCamera", &TaskSign::_maxDistFromCamera);
    // These three sites have no fields of their own, so one call each covers them; what sets them
    // apart is the registered type.
    SiteFields(r.Register<BuildHive>("BuildHive"));
    SiteFields(r.Register<BuildWindmill>("BuildWindmill"));
    SiteFields(r.Register<BuildUpgradeBuilding>("BuildUpgradeBuilding"));
    ObjectFields(r.Register<Hive>("Hive")
                     .Add("hiveModel", &Hive::hiveModel)
                     .Add("moneyDestination", &Hive::moneyDestination)
                     .Add("textLabel", &Hive::textLabel)
                     .Custom("honeyPrice", [](Hive& h, const AuthoredValue& v, LoadContext&, std::string& err) {
                         // {"honey": 2, "money": 1}: so many honey buy so much money.
                         if (!v.isObject()) return err = "expected {\"honey\": n, \"money\": m}", false;
                         // Values are gathered in a fresh HoneyPrice, so a rejected record leaves
                         // the hive's price as it was. A key left out keeps the default: a record
                         // with only honey set to 5 changes honey and leaves money at what
                         // HoneyPrice starts with.
                         HoneyPrice p;
                         // Each key is paired with a pointer into p, so Get writes straight to the
                         // right member. The braced list needs both pairs to have one type, so
                         // honey and money must be of the same type.
                         for (auto [key, out] : {std::pair{"honey", &p.honey}, std::pair{"money", &p.money}}) {
                             const AuthoredValue m = v.member(key);
                             // An absent key is skipped, while a present one must convert and be
                             // above zero. For example, honey 0 converts but fails the range test,
                             // and the message names honey. The comma in the return stores the
                             // message in err and then yields false.
                             if (m.valid() && (!m.Get(*out) || *out <= 0))
                                 return err = std::string(key) + " must be a whole number above 0", false;
                         }
                         // Reached only when both keys were absent or valid, so the hive gets the
                         // pair in one step.
                         h.honeyPrice = p;
                         return true;
                     }));
    r.Register<HiveModelA>("HiveModelA")
        .Add("hive", &HiveModelA::hive)
        .Add("roofL", &HiveModelA::roofL)
        .Add("roofR", &HiveModelA::roofR)
        .Add("rays", &HiveModelA::rays);
    ObjectFields(r.Register<Windmill>("Windmill")
                     .Add("top", &Windmill::top)
                     .Add("rotor", &Windmill::rotor)
                     .Add("waterSources", &Windmill::waterSources));
    ObjectFields(r.Register<WindmillWater>("WindmillWater").Add("particleSystem", &WindmillWater::particleSystem));
    ObjectFields(r.Register<UpgradeBuilding>("UpgradeBuilding"));
    // The authored name is the short kind, while the member is called placeholderKind.
    ObjectFields(r.Register<ObjectPlaceholder>("ObjectPlaceholder").Add("kind", &ObjectPlaceholder::placeholderKind));
    r.Register<Gift>("Gift")
        .Add("shadow", &Gift::shadow)
        .Add("particles", &Gift::particles)
        .Add("dust", &Gift::dust)
        .Add("dollars", &Gift::dollars)
        .Add("coverL", &Gift::coverL)
        .Add("coverR", &Gift::coverR)
        .Add("valueLabelTemplate", &Gift::valueLabelTemplate)
        .Add("giftValue", &Gift::giftValue)
        .Add("velocity", &Gift::velocity)
        .Add("acceleration", &Gift::acceleration)
        .Add("rotationSpeed", &Gift::rotationSpeed);
    r.Register<UIManager>("UIManager");
    r.Register<GameOverlay>("GameOverlay");
    r.Register<TutorialStepList>("TutorialStepList");
    r.Register<HintPanel>("HintPanel").Add("text", &HintPanel::text).Add("icon", &HintPanel::icon);
    // The remaining groups are registered from their own functions. Without this call the helper
    // bee and swarm types, SwarmHive among them, would be missing from the registry.
    RegisterBeeBehaviours();
    // Worlds and templates carry looks too (the models of keys, padlocks and gifts).
    RegisterVisualBehaviours();
    RegisterScreenBehaviours();  // the screens and the heads-up display (content/templates)
}

}  // namespace zumbra::game
