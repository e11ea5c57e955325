/*
 * Renders a running game, and separately the settings store, as indented JSON text. SnapshotJson
 * fills one json object section by section from the session, the engine and the game's singletons.
 * When a singleton is missing, its section is left out or holds null or a fallback value. The
 * GameManager pointer is fetched once and decides whether the islands, objects, buildings, chests,
 * cages, gifts and flowers are written. Near the end, other snapshot functions add to the same
 * object, and the UI part arrives as text and is parsed into it. PrefsJson is independent of the
 * session and uses the float and text helpers.
 */
#include "apps/zumbra/Snapshot.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "apps/zumbra/BeeSnapshot.h"
#include "apps/zumbra/SdkSnapshot.h"
#include "apps/zumbra/GameSession.h"
#include "apps/zumbra/PublisherSnapshot.h"
#include "apps/zumbra/UiSnapshot.h"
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
#include "game/world/ConstructionSite.h"
#include "game/world/Hive.h"
#include "game/world/Cage.h"
#include "game/world/Chest.h"
#include "game/world/Gift.h"
#include "game/world/Inventory.h"
#include "game/ui/UIInventory.h"
#include "game/currency/FactoryVault.h"
#include "game/currency/PriceVault.h"
#include "game/world/InteractiveObject.h"
#include "game/world/Island.h"
#include "game/world/UnlockableIsland.h"
#include "game/world/UpgradeBuilding.h"
#include "game/world/Windmill.h"
#include "framework/core/Core.h"
#include "privacy/IConsentService.h"

namespace zumbra::app {

using nlohmann::json;
using namespace zumbra::game;

namespace {
// Floats rounded for stable text: 4 decimals are more than any check needs.
double R(double v) { return std::round(v * 10000.0) / 10000.0; }

// JSON has no NaN or infinity, so those become null. A finite float is widened without rounding:
// 2.0f is written as 2.0, while the int 2 is written as 2, and 0.1f comes out as
// 0.10000000149011612.
json FloatJson(float f) {
    // Keep a fraction in the text so a float reads back as a float.
    return std::isfinite(f) ? json(double(f)) : json(nullptr);
}

// Length of the well-formed UTF-8 sequence at text[i] (no overlong forms, surrogates or code points
// beyond U+10FFFF); 0 when there is none.
std::size_t Utf8SequenceAt(const std::string& text, std::size_t i) {
    // Plain char may be signed; without the cast a byte such as 0xC3 could be negative and pass
    // the ASCII test below.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = byte(i);
    if (b < 0x80) return 1;
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    // 0xC0 and 0xC1 are left out because they could only start overlong forms; like stray
    // continuation bytes 0x80 to 0xBF, they end in the last branch.
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        // After E0, a second byte below A0 would encode a code point under U+0800, which fits in
        // two bytes.
        if (b == 0xE0) lo = 0xA0;
        // ED A0 would begin U+D800, the first surrogate, so the second byte stops at 9F.
        if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        // F0 90 80 80 is U+10000, the first code point that needs four bytes; anything lower is
        // overlong.
        if (b == 0xF0) lo = 0x90;
        // F4 8F BF BF is U+10FFFF, the last code point there is.
        if (b == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // The length test must stay first, as it keeps the reads of the following bytes inside the
    // text. A text that ends in E2 82 needs three bytes but has two, so the result is 0.
    if (i + n > text.size() || byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    // Only the second byte has a narrowed range; the third and fourth may be any continuation
    // byte.
    for (std::size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return n;
}

// A stored text as JSON can carry it: bytes that are not UTF-8 are written as "\xNN".
std::string PrintableText(const std::string& text) {
    // The JSON library's dump throws on strings that are not UTF-8, so PrefsJson passes keys and
    // texts through here first. The bytes 41 FF become the five characters A\xFF, and dump then
    // doubles the backslash.
    std::string out;
    // This is the exact size when nothing is escaped; each escaped byte takes four characters, so
    // the string may still grow.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // A valid sequence is copied whole, but a bad start skips just one byte, so the scan picks
        // up again at the next one: E2 41 gives \xE2 followed by A.
        if (const std::size_t n = Utf8SequenceAt(text, i)) {
            out.append(text, i, n);
            i += n;
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            // Unsigned again, so that the shift below gives an index from 0 to 15.
            const auto b = static_cast<unsigned char>(text[i++]);
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return out;
}
}  // namespace

std::string SnapshotJson(GameSession& session) {
    Engine& engine = session.engine();
    json s;
    s["frame"] = session.frame();
    s["time"] = R(engine.time());
    s["scene"] = engine.scene().name();
    // May be null when no game world is up; later blocks test this same pointer.
    GameManager* gm = GameManager::instance;
    s["worldId"] = gm ? json(gm->worldId) : json(nullptr);
    // The live world's level wins; without WorldSettings the stored level is read, with 0 as the
    // default.
    s["levelId"] = WorldSettings::instance ? WorldSettings::instance->levelId : session.store().GetInt(keys::kLevelId, 0);

    if (Bee* bee = Bee::instance) {
        const glm::vec3 p = bee->object().position();
        // A null island becomes JSON null, so the key is there either way.
        auto islandName = [](const IslandBase* i) { return i ? json(i->outer().name()) : json(nullptr); };
        // The three carried amounts come from one call per currency. A bee without a vault counts
        // as not busy, and leaving the world is derived from whether movingOutsideTheExit is set.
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
        // Created as an array so that a world with no islands gives [] and not null.
        json islands = json::array();
        for (Island* i : gm->islands) {
            // Name and position come from the parent object when there is one, otherwise from the
            // island's own object.
            const SceneObject& outer = i->object().parent() ? *i->object().parent() : i->object();
            const glm::vec3 p = outer.position();
            // The currency is the enum's number here, while chests and vaults write its name.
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
            // This reference is valid until the next push_back, so it must not outlive the loop
            // pass. The casts below are separate tests, not an else chain: an island that matches
            // several types gets the fields of each.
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
            // The null test has to come before alive(); dead objects stay out of the list.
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
        json buildings = json::array();
        // A second pass over the same list, now for construction sites. A null entry needs no test
        // of its own, because dynamic_cast turns it into a null site, which is skipped.
        for (InteractiveObject* o : gm->interactiveObjects) {
            auto* site = dynamic_cast<ConstructionSite*>(o);
            if (!site || !site->alive()) continue;
            json b = {{"kind", site->buildingKind()},
                      {"id", site->itemId},
                      {"state", ConstructionSite::StateName(site->state)},
                      {"paid", site->paidAmount()},
                      {"price", site->price()}};
            // The site may have no building yet. Then "shown" is false and the casts below give
            // null, so the fields of a specific building are left out.
            InteractiveObject* building = site->building.get();
            b["shown"] = building && building->object().activeInHierarchy();
            if (auto* hive = dynamic_cast<Hive*>(building)) b["inRange"] = hive->inRange();
            if (auto* mill = dynamic_cast<Windmill*>(building)) {
                b["watering"] = mill->waterStarted();
                b["flowers"] = int(mill->flowerList.size());
            }
            if (auto* up = dynamic_cast<UpgradeBuilding*>(building)) b["screenShown"] = up->shownUpgradeUI;
            // Moved because b is not used again in this pass.
            buildings.push_back(std::move(b));
        }
        s["buildings"] = buildings;
        // Chests and cages with their rule state; gifts still falling or lying on an island.
        json chests = json::array(), cages = json::array();
        // An object goes into at most one of the two lists, with the chest test first.
        for (InteractiveObject* o : gm->interactiveObjects) {
            if (!o || !o->alive()) continue;
            if (auto* c = dynamic_cast<Chest*>(o)) {
                chests.push_back({{"name", c->object().name()},
                                  {"itemId", c->itemId},
                                  {"keyItemId", c->unlockItemId},
                                  {"state", c->stateName()},
                                  {"currency", CurrencyName(c->currency)},
                                  {"contents", c->contents()},
                                  {"opened", c->opened()}});
            } else if (auto* c = dynamic_cast<Cage*>(o)) {
                // Without a vault nothing counts as paid. The popup type is written only while the
                // video popup is visible, so null means there is no offer on screen.
                cages.push_back({{"name", c->object().name()},
                                 {"itemId", c->itemId},
                                 {"state", c->stateName()},
                                 {"timer", R(c->cageCounter)},
                                 {"reloadTime", R(c->reloadTime)},
                                 {"price", c->price},
                                 {"paid", c->vault ? c->vault->realValue : 0},
                                 {"bees", int(c->beesList.size())},
                                 {"timerText", c->timerText},
                                 {"videoOffer", c->videoPopupVisible ? json(c->videoPopupType) : json(nullptr)}});
            }
        }
        s["chests"] = chests;
        s["cages"] = cages;
        json gifts = json::array();
        // Gifts are searched for in the scene and not in the manager's lists. Their height is
        // written too, since a gift can be in mid-air.
        for (Gift* g : engine.scene().FindAll<Gift>()) {
            const glm::vec3 p = g->object().position();
            gifts.push_back({{"x", R(p.x)},
                             {"y", R(p.y)},
                             {"z", R(p.z)},
                             {"value", g->giftValue},
                             {"falling", g->falling},
                             {"open", g->open}});
        }
        s["gifts"] = gifts;
    }
    if (Inventory* inv = Inventory::instance) {
        json items = json::array(), slots = json::array();
        // "items" is what the inventory holds and "slots" is what the bar shows, so the two can be
        // compared.
        for (const auto& i : inv->items()) items.push_back({{"itemId", i.itemId}, {"icon", i.spriteId}});
        // The bar sits on the game manager's object; without the manager or the bar, "slots" stays
        // [].
        if (UIInventory* bar = gm ? gm->object().Get<UIInventory>() : nullptr) {
            // Unused slots are skipped, so a position in this array is not the slot's index in the
            // bar.
            for (const auto& slot : bar->items)
                if (slot.state != UIInventoryItemState::Unused)
                    slots.push_back({{"itemId", slot.itemId},
                                     {"icon", slot.iconIndex},
                                     {"order", slot.orderId},
                                     {"state", UIInventory::StateName(slot.state)}});
        }
        s["inventory"] = {{"items", items}, {"slots", slots}};
    }
    if (gm) {
        json flowers = json::array();
        // Unlike the interactive objects, flowers are used without a null or alive test, so the
        // list must hold valid pointers.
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
    // Without a HexManager the count is 0, the same as for a world with no hexes.
    s["hexes"] = HexManager::instance ? HexManager::instance->GetHexesCount() : 0;
    json vaults = json::array();
    // Read from the global list, so vaults are written even when there is no game manager.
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
        // Without a consent service each type is still listed, as Unknown.
        const auto status = consentService ? consentService->GetConsentStatus(type) : vornix::ConsentStatus::Unknown;
        consent[vornix::ToString(type)] = std::string(vornix::ToString(status));
    }
    s["consent"] = consent;
    s["popup"] = PrivacyPopupPlugin::IsShowing();
    AddBeeSnapshot(s);
    AddSdkSnapshot(s);
    // Parsed back so that it nests as an object; assigned directly, the text would become one
    // quoted string.
    s["ui"] = json::parse(UiSnapshotJson(engine));
    AddPublisherSnapshot(s);
    // Two spaces of indent per level. The library's default object sorts its keys, so the text
    // does not depend on the order of the assignments above.
    return s.dump(2);
}

// An empty store gives {}, because the result starts as an object and not as null.
std::string PrefsJson(const SettingsStore& store) {
    json out = json::object();
    for (const auto& e : store.All()) {
        const std::string key = PrintableText(e.key);
        // get_if gives null when the value is of another type, so int and float are tried in turn.
        // What is left must be a string, as std::get would throw on anything else.
        if (const int* i = std::get_if<int>(&e.value))
            out[key] = *i;
        else if (const float* f = std::get_if<float>(&e.value))
            out[key] = FloatJson(*f);
        else
            out[key] = PrintableText(std::get<std::string>(e.value));
    }
    return out.dump(2);
}

}  // namespace zumbra::app
