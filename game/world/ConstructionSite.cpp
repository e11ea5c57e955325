/*
 * Turns a paid-for plot into a working building. While locked, the site steps its price sign;
 * payment calls StartChange, and ChangeStep then shrinks the sign, grows the building and ends in
 * the unlocked state, where the site forwards each frame to the building. The stored payment
 * decides at Init whether the site starts locked or built. Derived sites choose the storage key
 * before calling the base Init, and hook into the change through OnChange and ActivateBuilding.
 */
#include "game/world/ConstructionSite.h"

#include <fmt/core.h>
#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/storage/SettingsStore.h"
#include "engine/world/WorldLoader.h"
#include "game/core/GameContext.h"
#include "game/core/GameServices.h"
#include "game/core/GameSettings.h"
#include "game/core/GameUtil.h"
#include "game/core/StoredKeys.h"
#include "game/currency/PriceVault.h"
#include "game/util/TweenMath.h"
#include "game/world/BuySign.h"
#include "game/world/Windmill.h"
#include "sdk/AppService.h"

namespace zumbra::game {

namespace {
constexpr float kSignInteractDistanceSquared = 110.25f;
}  // namespace

bool ConstructionSite::Init() {
    timeSpeed = 2.2f;
    BuySign* sign = buySign.get();
    if (!sign)
        fmt::print(stderr, "ConstructionSite {}: no price sign; the building stands built\n", object().name());
    // The stored amount is compared with the price, so a partial payment leaves the site locked.
    // Without a sign the price is 0, and an absent record, read as 0, already counts as paid.
    const bool paid = Prefs::Get().GetInt(saveKey, 0) >= price();
    state = paid ? ConstructionSiteState::Unlocked : ConstructionSiteState::Locked;
    showHint = !paid;
    if (sign) sign->object().SetActive(!paid);
    if (InteractiveObject* b = building.get()) {
        // The site steps the building itself.
        b->SetEnabled(false);
        // The island is handed over before the building's own Init below, so it is in place when
        // that runs.
        b->parentIsland = parentIsland;
        b->object().SetActive(paid);
    }
    // Only an unpaid site sets up its sign, so a site that starts out built has no vault.
    if (!paid && sign) {
        sign->Init(this, saveKey, kSignInteractDistanceSquared);
        sign->onPaid = [this] { StartChange(); };
        if (sign->vault) sign->vault->ownerName = object().name();
    }
    // The building is initialised even while it is hidden, so ChangeStep only has to activate it.
    if (InteractiveObject* b = building.get()) b->Init();
    return false;
}

int ConstructionSite::price() const {
    const BuySign* sign = buySign.get();
    return sign ? sign->price : 0;
}

// The vault holds the live amount while there is one; otherwise the stored value is used.
int ConstructionSite::paidAmount() const {
    if (const BuySign* sign = buySign.get(); sign && sign->vault) return sign->vault->realValue;
    return Prefs::Get().GetInt(saveKey, 0);
}

void ConstructionSite::FrameUpdate() {
    // The effect's timer runs ahead of the early return below, so the effect is still removed when
    // the site has stopped updating.
    if (changeEffectTimer_ > 0.0f) {
        changeEffectTimer_ -= Time::deltaTime();
        if (SceneObject* fx = changeEffect_.get(); fx && changeEffectTimer_ <= 0.0f) scene().Destroy(fx);
    }
    InteractiveObject::FrameUpdate();
    if (dontUpdate || defaultGrow) return;
    switch (state) {
        case ConstructionSiteState::Locked:
            if (BuySign* sign = buySign.get()) sign->InnerUpdate();
            break;
        case ConstructionSiteState::Change:
            ChangeStep();
            break;
        case ConstructionSiteState::Unlocked:
            if (InteractiveObject* b = building.get()) b->FrameUpdate();
            break;
    }
}

void ConstructionSite::UpdateInteractAnimation() {
    // Once the change begins, ChangeStep owns the sign's scale, and writing it here as well would
    // disturb the shrinking.
    if (state != ConstructionSiteState::Locked) return;
    if (BuySign* sign = buySign.get()) sign->UpdateInteractAnimation(interactCounter);
}

void ConstructionSite::StartChange() {
    if (state != ConstructionSiteState::Locked) return;
    // The sign may be enlarged by the bee's approach at this moment. Shrinking from its current
    // scale avoids a jump.
    if (BuySign* sign = buySign.get()) buySignBaseScale = sign->object().localScale.x;
    showHint = false;
    state = ConstructionSiteState::Change;
    changeCounter = 0.0f;
    // Only x and z of the checkpoint are stored, under the world's keys, so a later purchase in
    // the same world replaces them.
    if (SceneObject* c = checkpointPosition.get()) {
        const glm::vec3 p = c->position();
        const int w = WorldId();
        Prefs::Get().SetFloat(keys::CheckpointX(w), p.x);
        Prefs::Get().SetFloat(keys::CheckpointZ(w), p.z);
    }
}

void ConstructionSite::ChangeStep() {
    changeCounter = std::min(1.0f, changeCounter + CHANGE_SPEED * Time::deltaTime());
    // The state changes before the rest of the step, which still runs once with the counter at 1
    // to give the building its final scale.
    if (changeCounter >= 1.0f) {
        ActivateBuilding();
        state = ConstructionSiteState::Unlocked;
    }
    // The counter is stretched to 0 to 2: the sign shrinks up to 1 and the building grows after
    // it. At counter 0.25, a is 0.5 and the sign has 0.75 of its scale; at 0.75, a is 1.5 and the
    // building's tween is at 0.5.
    const float a = 2.0f * changeCounter;
    BuySign* sign = buySign.get();
    if (a <= 1.0f) {
        if (sign) sign->object().localScale = glm::vec3(buySignBaseScale * (1.0f - a * a));
    } else if (sign && sign->object().activeSelf()) {
        // Hiding the sign also marks this branch as done, so OnChange runs once per change, even
        // if one long frame skips the whole shrinking phase.
        sign->object().SetActive(false);
        OnChange();
    }
    if (a >= 1.0f) {
        if (InteractiveObject* b = building.get()) {
            // The active flag is used the same way, so ShowBuilding runs only on the frame the
            // building appears.
            if (!b->object().activeSelf()) {
                b->object().SetActive(true);
                ShowBuilding();
            }
            b->object().localScale = glm::vec3(TweenMath::TweenShowSmooth(a - 1.0f, 0.7f, 1.2f));
        }
    }
}

void ConstructionSite::ShowChangeEffects() {
    if (!changeEffectTemplate) return;
    SceneObject* fx = WorldLoader::Instantiate(scene(), changeEffectTemplate, &object());
    if (!fx) return;
    fx->SetPosition(object().position() + glm::vec3(0.0f, 0.5f, 0.0f));
    fx->localScale = glm::vec3(11.0f);
    // An effect still playing is replaced, as only one is tracked; FrameUpdate removes the new one
    // after 2 seconds.
    if (SceneObject* old = changeEffect_.get()) scene().Destroy(old);
    changeEffect_ = fx;
    changeEffectTimer_ = 2.0f;
}

void ConstructionSite::OnChange() { PlayConstructionSound(); }

void ConstructionSite::PlayConstructionSound() {
    if (constructionSound)
        GameUtil::PlaySound(constructionSound);
    else
        GameUtil::PlaySound(GameSettings::Get().LevelUnlocked);
}

// Shared ending for the derived sites' OnChange. The settings are flushed before the interstitial
// is requested, so the purchase does not depend on what happens during the ad.
void ConstructionSite::OnBuilt(const char* eventName) {
    PlayConstructionSound();
    sdk::AppService::SendEvent(eventName, {{"world_id", std::to_string(WorldId())},
                                           {"object_id", std::to_string(itemId)}});
    Prefs::Get().Flush();
    GameContext::Get().services().RequestInterstitial(placements::kDefaultInterstitial);
}

const char* ConstructionSite::kind() const {
    // The name is built on the first call and kept in the member, so the returned pointer stays
    // valid after the function ends.
    auto& k = const_cast<std::string&>(kind_);
    if (k.empty()) k = std::string(buildingKind()) + "Site";
    return k.c_str();
}

const char* ConstructionSite::StateName(ConstructionSiteState s) {
    switch (s) {
        case ConstructionSiteState::Locked:
            return "locked";
        case ConstructionSiteState::Change:
            return "change";
        case ConstructionSiteState::Unlocked:
            return "unlocked";
    }
    return "unknown";
}

std::string ConstructionSite::stateName() const {
    return defaultGrow ? "growing" : StateName(state);
}

// For the object and each of its ancestors, looks further up for a site whose building is exactly
// that object. The building and all beneath it count; the site itself and its sign do not, unless
// they lie under another site's building.
bool ConstructionSite::IsUnderSite(const InteractiveObject& o) {
    for (const SceneObject* a = &o.object(); a; a = a->parent())
        for (const SceneObject* p = a->parent(); p; p = p->parent())
            if (auto* site = p->Get<ConstructionSite>(); site && site->building && &site->building->object() == a)
                return true;
    return false;
}

bool BuildHive::Init() {
    // The key has to be set first, because the base Init reads the stored payment with it.
    saveKey = keys::SitePaid(keys::kHiveSite, WorldId(), itemId);
    return ConstructionSite::Init();
}

void BuildHive::OnChange() { OnBuilt("built_hive"); }

bool BuildWindmill::Init() {
    saveKey = keys::SitePaid(keys::kWindmillSite, WorldId(), itemId);
    ConstructionSite::Init();
    // A windmill bought earlier skips the change, so its water is started here; one bought now
    // gets it from ActivateBuilding.
    if (IsUnlocked())
        if (Windmill* w = windmill()) w->StartWater();
    return false;
}

// Null when there is no building or it is not a windmill, so callers check the result.
Windmill* BuildWindmill::windmill() const {
    return dynamic_cast<Windmill*>(building.get());
}

void BuildWindmill::OnChange() { OnBuilt("built_windmill"); }

void BuildWindmill::ActivateBuilding() {
    if (Windmill* w = windmill()) w->StartWater();
}

bool BuildUpgradeBuilding::Init() {
    saveKey = keys::SitePaid(keys::kUpgradeBuildingSite, WorldId(), itemId);
    return ConstructionSite::Init();
}

void BuildUpgradeBuilding::OnChange() { OnBuilt("built_upgrade_building"); }

}  // namespace zumbra::game
