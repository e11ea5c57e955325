#include "apps/zumbra/Snapshot.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "apps/zumbra/GameSession.h"
#include "engine/core/Engine.h"
#include "engine/native/PrivacyPopupPlugin.h"
#include "engine/storage/SettingsStore.h"
#include "game/bee/Bee.h"
#include "game/currency/BeeCurrencyVault.h"
#include "game/currency/CurrencyVault.h"
#include "game/camera/CameraManager.h"
#include "game/flowers/Flower.h"
#include "game/honey/HexManager.h"
#include "game/main/GameManager.h"
#include "game/core/PlayerData.h"
#include "game/core/StoredKeys.h"
#include "game/core/WorldSettings.h"
#include "game/world/Bridge.h"
#include "game/world/InteractiveObject.h"
#include "game/world/Island.h"
#include "game/world/UnlockableIsland.h"
#include "framework/core/Core.h"
#include "privacy/IConsentService.h"

namespace zumbra::app {

using nlohmann::json;
using namespace zumbra::game;

namespace {
// Floats rounded for stable text: 4 decimals are more than any check needs.
double R(double v) { return std::round(v * 10000.0) / 10000.0; }

json FloatJson(float f) {
    // Keep a fraction in the text so a float reads back as a float.
    return std::isfinite(f) ? json(double(f)) : json(nullptr);
}
}  // namespace

std::string SnapshotJson(GameSession& session) {
    Engine& engine = session.engine();
    json s;
    s["frame"] = session.frame();
    s["time"] = R(engine.time());
    s["scene"] = engine.scene().name();
    GameManager* gm = GameManager::instance;
    s["worldId"] = gm ? json(gm->worldId) : json(nullptr);
    s["levelId"] = WorldSettings::instance ? WorldSettings::instance->levelId : session.store().GetInt(keys::kLevelId, 0);

    if (Bee* bee = Bee::instance) {
        const glm::vec3 p = bee->object().position();
        auto islandName = [](const IslandBase* i) { return i ? json(i->outer().name()) : json(nullptr); };
        s["bee"] = {{"x", R(p.x)},
                    {"z", R(p.z)},
                    {"speed", R(bee->speed)},
                    {"targetAngle", R(bee->targetAngle)},
                    {"currentIsland", islandName(bee->currentIsland)},
                    {"islandToUnlock", islandName(bee->islandToUnlock)},
                    {"honey", bee->Carried(Currency::Honey)},
                    {"money", bee->Carried(Currency::Money)},
                    {"diamonds", bee->Carried(Currency::Diamonds)},
                    {"stack", bee->honeyStack.count},
                    {"eating", bee->isEating},
                    {"eatingFlowers", int(bee->eatingFlowers.size())},
                    {"canInteract", bee->canInteract()},
                    {"busy", bee->vault && bee->vault->IsBusy()},
                    {"leavingWorld", bee->movingOutsideTheExit != nullptr}};
    }
    if (PlayerData* pd = PlayerData::instance) {
        s["player"] = {{"level", pd->level},
                       {"exp", pd->exp},
                       {"expToNextLevel", pd->expToNextLevel},
                       {"honeyCollectionLevel", pd->honeyCollectionSpeeedLevel},
                       {"magnetLevel", pd->honeyMagnetLevel},
                       {"totalUnlockedIslands", pd->totalUnlockedIslands}};
    }
    if (CameraManager* cm = CameraManager::instance) s["camera"] = {{"followBee", cm->followBee}};
    if (gm) {
        json islands = json::array();
        for (Island* i : gm->islands) {
            const SceneObject& outer = i->object().parent() ? *i->object().parent() : i->object();
            const glm::vec3 p = outer.position();
            islands.push_back({{"name", outer.name()},
                               {"kind", i->kind()},
                               {"x", R(p.x)},
                               {"z", R(p.z)},
                               {"locked", i->locked},
                               {"ready", i->ready},
                               {"price", i->price},
                               {"paid", i->paidAmount()},
                               {"currency", int(i->unlockCurrency)},
                               {"connectedToLand", i->connectedToLand}});
            json& j = islands.back();
            if (auto* b = dynamic_cast<Bridge*>(i)) {
                j["bridgeId"] = b->bridgeId;
                j["level"] = b->levelToUnlock;
                j["levelSign"] = b->levelSignShown();
            }
            if (auto* rv = dynamic_cast<RVBridge*>(i)) j["videoLocked"] = rv->lockedRV;
            if (auto* u = dynamic_cast<UnlockableIsland*>(i)) j["keyLocked"] = u->objLocked;
            if (auto* e = dynamic_cast<ExitIsland*>(i)) {
                j["exitPrice"] = e->exitPrice;
                j["exitPaid"] = e->exitPaid();
                j["gateOpen"] = e->gateOpen;
            }
        }
        s["islands"] = islands;
        json objects = json::array();
        for (InteractiveObject* o : gm->interactiveObjects) {
            if (!o || !o->alive()) continue;
            const glm::vec3 p = o->object().position();
            const SceneObject* island = o->parentIsland ? &o->parentIsland->outer() : nullptr;
            objects.push_back({{"name", o->object().name()},
                               {"kind", o->kind()},
                               {"state", o->stateName()},
                               {"itemId", o->itemId},
                               {"island", island ? json(island->name()) : json(nullptr)},
                               {"x", R(p.x)},
                               {"z", R(p.z)}});
        }
        s["objects"] = objects;
        json flowers = json::array();
        for (Flower* f : gm->flowers) {
            const glm::vec3 p = f->object().position();
            flowers.push_back({{"name", f->object().name()},
                               {"x", R(p.x)},
                               {"z", R(p.z)},
                               {"type", f->flowerType},
                               {"isBig", f->isBig},
                               {"island", f->island ? json(f->island->outer().name()) : json(nullptr)},
                               {"state", Flower::StateName(f->state)},
                               {"petals", f->ShownPetals()},
                               {"honeyEmitted", f->honeyEmitted},
                               {"totalHoney", f->GetEconomyDef().totalHoney},
                               {"eatenByPlayer", f->isEatingByPlayer}});
        }
        s["flowers"] = flowers;
    }
    s["hexes"] = HexManager::instance ? HexManager::instance->GetHexesCount() : 0;
    json vaults = json::array();
    for (const CurrencyVault* v : CurrencyVault::All()) {
        vaults.push_back({{"owner", v->ownerName},
                          {"currency", CurrencyName(v->type)},
                          {"realValue", v->realValue},
                          {"labelValue", v->labelValue},
                          {"busy", v->IsBusy()}});
    }
    s["vaults"] = vaults;
    s["drawCalls"] = engine.lastFrameDrawCalls();
    // Each single consent type's status, and whether the privacy popup is on screen.
    auto consentService = vornix::Core::GetService<vornix::IConsentService>();
    json consent = json::object();
    for (vornix::ConsentType type : vornix::kSingleConsentTypes) {
        const auto status = consentService ? consentService->GetConsentStatus(type) : vornix::ConsentStatus::Unknown;
        consent[vornix::ToString(type)] = std::string(vornix::ToString(status));
    }
    s["consent"] = consent;
    s["popup"] = PrivacyPopupPlugin::IsShowing();
    return s.dump(2);
}

std::string PrefsJson(const SettingsStore& store) {
    json out = json::object();
    for (const auto& e : store.All()) {
        if (const int* i = std::get_if<int>(&e.value))
            out[e.key] = *i;
        else if (const float* f = std::get_if<float>(&e.value))
            out[e.key] = FloatJson(*f);
        else
            out[e.key] = std::get<std::string>(e.value);
    }
    return out.dump(2);
}

}  // namespace zumbra::app
