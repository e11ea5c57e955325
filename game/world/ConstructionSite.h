#pragma once
#include <memory>
#include <string>

#include "engine/world/Template.h"
#include "game/world/BuySign.h"
#include "game/world/InteractiveObject.h"

namespace zumbra {
struct AudioClip;
}

namespace zumbra::game {

class Windmill;

enum class ConstructionSiteState { Locked = 0, Change = 1, Unlocked = 2 };

// A building waiting under its price sign. Paid, the sign shrinks away and the building grows in
// its place; from then on the site drives the building every frame (the building's own behaviour
// stays disabled, so it is never stepped twice).
class ConstructionSite : public InteractiveObject {
public:
    static constexpr float CHANGE_SPEED = 0.6f;

    Ref<BuySign> buySign;
    Ref<InteractiveObject> building;
    Template changeEffectTemplate;
    Ref<SceneObject> checkpointPosition;
    std::shared_ptr<AudioClip> constructionSound;
    ConstructionSiteState state = ConstructionSiteState::Locked;
    float changeCounter = 0.0f;
    float buySignBaseScale = 1.0f;

    // Kinds set saveKey, then run this common part.
    bool Init() override;
    void FrameUpdate() override;
    void UpdateInteractAnimation() override;
    virtual void ShowBuilding() {}
    virtual void ActivateBuilding() {}
    virtual void ShowChangeEffects();
    virtual void OnChange();
    virtual void PlayConstructionSound();

    void StartChange();
    bool IsUnlocked() const { return state == ConstructionSiteState::Unlocked; }
    // The amount stored as paid into the sign.
    int paidAmount() const;
    int price() const;
    // "hive", "windmill", "upgradeBuilding", ... (the building's kind for tools).
    virtual const char* buildingKind() const { return "building"; }
    const char* kind() const override;
    std::string stateName() const override;
    static const char* StateName(ConstructionSiteState s);

    // True when `o` is (or stands inside) the building of a site: the site, not the world, starts it.
    static bool IsUnderSite(const InteractiveObject& o);

protected:
    // The built event, the flush of the stored settings and the interstitial request.
    void OnBuilt(const char* eventName);

private:
    void ChangeStep();
    std::string kind_;
    Ref<SceneObject> changeEffect_;
    float changeEffectTimer_ = 0.0f;
};

class BuildHive : public ConstructionSite {
public:
    bool Init() override;
    void OnChange() override;
    const char* buildingKind() const override { return "hive"; }
};

class BuildWindmill : public ConstructionSite {
public:
    bool Init() override;
    void OnChange() override;
    void ActivateBuilding() override;
    const char* buildingKind() const override { return "windmill"; }
    Windmill* windmill() const;
};

class BuildUpgradeBuilding : public ConstructionSite {
public:
    bool Init() override;
    void OnChange() override;
    const char* buildingKind() const override { return "upgradeBuilding"; }
};

}  // namespace zumbra::game
