/*
 * Builds a playable world out of a loaded scene and then steps it frame by frame. OnCreate finds
 * the scene's own objects, hooks saving to pause and quit, and runs Init, which makes the
 * managers, gathers the map lists and attaches the visuals. Init's order matters, because later
 * steps read what earlier ones put in the shared context. FrameUpdate does nothing until Init has
 * finished, then moves the bee before everything that reacts to it. OnDestroy unhooks the
 * callbacks and takes the managers down, settings and player data last.
 */
#include "game/main/GameManager.h"

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/storage/SettingsStore.h"
#include "engine/world/WorldLoader.h"
#include "game/bee/Bee.h"
#include "game/bee/TouchJoystick.h"
#include "game/camera/CameraManager.h"
#include "game/flowers/Flower.h"
#include "game/flowers/FlowerParticles.h"
#include "game/honey/HexManager.h"
#include "game/visual/CurrencyStreamVisual.h"
#include "game/visual/FallingPetalsVisual.h"
#include "game/visual/HoneyHexesVisual.h"
#include "game/visual/HoneyStackVisual.h"
#include "game/visual/InventoryBarVisual.h"
#include "game/visual/IslandMaterials.h"
#include "game/camera/WaterScaler.h"
#include "game/core/BgrUpdateManager.h"
#include "game/core/GameAssets.h"
#include "game/core/GameAudioSource.h"
#include "game/core/GameSettings.h"
#include "game/core/LegacySaves.h"
#include "game/core/PlayerData.h"
#include "game/core/StoredKeys.h"
#include "game/core/VisibilityManager.h"
#include "game/core/WorldSettings.h"
#include "game/ui/GameOverlay.h"
#include "game/ui/BeeReward.h"
#include "game/ui/TutorialManager.h"
#include "game/ui/UIInventory.h"
#include "game/ui/UIManager.h"
#include "game/world/Bridge.h"
#include "game/world/ConstructionSite.h"
#include "game/world/Gift.h"
#include "game/world/HelperBeesManager.h"
#include "game/world/InteractiveObject.h"
#include "game/world/Inventory.h"
#include "game/world/Island.h"
#include "game/world/IslandsInitializer.h"

namespace zumbra::game {

void ConnectBeeScreens(GameContext& context);  // BeeBehaviours.cpp

namespace {
// Makes a manager the world owns and puts it in its slot of the world's context.
template <class T, class... A>
void Make(std::unique_ptr<T>& owner, T*& slot, A&&... args) {
    // The slot is filled only once the constructor has returned, so a manager can't find itself
    // through the context while it is being built.
    owner = std::make_unique<T>(std::forward<A>(args)...);
    slot = owner.get();
}
template <class T>
void Drop(std::unique_ptr<T>& owner, T*& slot) {
    // The slot is cleared before the object dies, so code that runs during its destruction and
    // looks in the context finds null instead of a half-destroyed manager.
    slot = nullptr;
    owner.reset();
}
// The world's one T (its scene first, then the objects that survive loads).
template <class T>
T* FindInWorld(Scene& s) {
    if (T* t = s.FindFirst<T>(true)) return t;
    Engine* e = s.engine();
    return e ? e->persistentScene().FindFirst<T>(true) : nullptr;
}
}  // namespace

// The context points back here from construction on, so the manager can be found before OnCreate
// has run.
GameManager::GameManager() {
    context_.gameManager = this;
    context_.world = this;
}

// Defaulted here and not in the header, because the header only forward-declares the managers and
// unique_ptr needs their complete types to delete them.
GameManager::~GameManager() = default;

// Whatever the scene lacks becomes a null slot, which is why Init tests the bee, the UI and the
// others before using them. worldId is copied at this moment, so it has to be set before OnCreate.
void GameManager::CollectSceneObjects() {
    Scene& s = scene();
    context_.worldId = worldId;
    context_.SetBee(FindInWorld<Bee>(s));
    context_.touchJoystick = FindInWorld<TouchJoystick>(s);
    context_.flowersManager = FindInWorld<FlowersManager>(s);
    context_.flowerParticles = FindInWorld<FlowerParticles>(s);
    context_.visibilityManager = FindInWorld<VisibilityManager>(s);
    context_.waterScaler = FindInWorld<WaterScaler>(s);
    context_.uiManager = FindInWorld<UIManager>(s);
    context_.SetGameOverlay(FindInWorld<GameOverlay>(s));
}

void GameManager::OnCreate() {
    CollectSceneObjects();
    canPlaySounds = Prefs::Get().GetInt(keys::kSound, 1) == 1;
    if (Engine* e = scene().engine()) {
        e->input().multiTouchEnabled = false;
        // Both callbacks capture this, so their tokens are kept and unsubscribed in OnDestroy;
        // otherwise a later pause or quit would call into a destroyed manager.
        pauseToken_ = e->onApplicationPause.Subscribe([this] {
            SaveData();
            // A phone kills background apps without warning: what was just saved must reach the disk.
            Prefs::Get().Flush();
        });
        quitToken_ = e->onApplicationQuit.Subscribe([this] {
            SaveData();
            Prefs::Get().Flush();
        });
    }
    Init();
}

void GameManager::OnDestroy() {
    if (Engine* e = scene().engine()) {
        e->onApplicationPause.Unsubscribe(pauseToken_);
        e->onApplicationQuit.Unsubscribe(quitToken_);
    }
    // The managers live as long as the scene.
    Drop(restoreFlowersButton, context_.restoreFlowersButton);
    Drop(tutorialManager, context_.tutorialManager);
    Drop(inventory, context_.inventory);
    Drop(helperBeesManager, context_.helperBeesManager);
    Drop(bgrUpdateManger, context_.bgrUpdateManager);
    // The visual is a separate behaviour holding a raw pointer to the honey manager, so that
    // pointer is cleared before the manager is freed.
    if (HoneyHexesVisual* v = hexesVisual_.get()) v->hexManager = nullptr;
    Drop(hexManager, context_.hexManager);
    Drop(cameraManager, context_.cameraManager);
    Drop(playerData, context_.playerData);
    Drop(worldSettings, context_.worldSettings);
}

// The qualified name is needed: inside the class a plain LoadWorldBalance finds this member, which
// takes no argument, and hides the free function.
void GameManager::LoadWorldBalance() { worldBalance = zumbra::game::LoadWorldBalance(worldId); }

// Meant to run once per world: a second run would attach the visuals again and wrap the honey
// callback a second time. The bee, the engine and the scene's own managers may be missing, and the
// steps that need them are then skipped or given null.
void GameManager::Init() {
    Scene& s = scene();
    Engine* engine = s.engine();

    // Saves of old builds go before anything reads the store.
    LegacySaves::HandleLegacySaves();
    Make(worldSettings, context_.worldSettings, worldId);
    // The flowers and the islands read the balance as they start.
    LoadWorldBalance();
    Make(playerData, context_.playerData, worldId);
    // This world's shadow tint of the islands.
    if (engine)
        engine->renderer().SetGlobalColor("Color_8B1F0DCE", IslandMaterials::Get().GetShadowColor(worldId));
    Bee* bee = Bee::instance;
    // The bee takes its stored start point before the islands look for the one it stands on.
    if (bee) bee->Init();
    camera = engine ? engine->mainCamera() : nullptr;
    Make(cameraManager, context_.cameraManager, camera.get(), bee ? &bee->object() : nullptr, cameraDelta);
    Make(hexManager, context_.hexManager);
    Make(bgrUpdateManger, context_.bgrUpdateManager);
    Make(helperBeesManager, context_.helperBeesManager);
    if (FlowersManager::instance) FlowersManager::instance->Init();

    // The map, inactive parts too: each island set up with its neighbours, flowers and objects.
    islands = s.FindAll<Island>(true);
    flowers = s.FindAll<Flower>(true);
    gameItems = s.FindAll<GameItem>(true);
    interactiveObjects = s.FindAll<InteractiveObject>(true);
    // A site's building (and what stands in it) is started and stepped by its site alone.
    std::erase_if(interactiveObjects, [](InteractiveObject* o) { return ConstructionSite::IsUnderSite(*o); });
    bridges = s.FindAll<Bridge>(true);
    exits = s.FindAll<ExitIsland>(true);

    // Needs the complete, filtered lists, so it comes after all the searches above.
    IslandsInitializer::Init(islands, flowers, interactiveObjects, bee);
    PrepareAlwaysUpdateList();
    PrepareCameraTargets();
    // What follows the map: visibility, the sea's size and the UI.
    if (VisibilityManager* v = VisibilityManager::instance)
        v->Init(bee ? bee->object().position() : v->object().position());
    if (WaterScaler::instance) WaterScaler::instance->Init();
    if (UIManager::instance) UIManager::instance->Init();
    Make(restoreFlowersButton, context_.restoreFlowersButton);
    helperBeesManager->Load();
    ConnectBeeScreens(context_);
    Make(inventory, context_.inventory);
    inventory->Init();
    // The bar keeps its slots' state headless too; its look draws it.
    inventoryBar_ = object().AddBehaviour<UIInventory>();
    inventory->SetBar(inventoryBar_.get(), inventoryBar_->life());
    // "+N" over the bee for the honey of each frame it collects some (after what the UI hooked on).
    if (bee) {
        Ref<BeeReward> reward(BeeReward::Build(s, &object()));
        // The callback already in place is moved into the new one before the assignment replaces
        // it, so earlier listeners still run, and run first. The Ref is checked on each call
        // because the reward display may be gone by then.
        bee->onHoneyCollected = [reward, previous = std::move(bee->onHoneyCollected)](int v) {
            if (previous) previous(v);
            if (BeeReward* r = reward.get()) r->Show(v);
        };
    }
    Make(tutorialManager, context_.tutorialManager);
    tutorialManager->Init(s.FindAll<TutorialStepList>(true));
    // Asked only after the tutorial's Init has received its step lists; without a tutorial arrow
    // the bee's compass is removed.
    if (bee && !tutorialManager->hasArrow()) bee->KillCompass();

    // The sound switch is not consulted here: if sound is off, Audio() sets the volumes to zero on
    // the next frame. Either clip may be unset, and its Ref then stays empty.
    auto& settings = GameSettings::Get();
    if (settings.Music)
        musicClip = GameAudioSource::NewAudioSource(nullptr, settings.Music->name, 0, 0, settings.audioVolume,
                                                    settings.Music, true, true, false, 0);
    if (settings.Ambient)
        ambientClip = GameAudioSource::NewAudioSource(nullptr, settings.Ambient->name, 0, 0,
                                                      settings.audioVolume * 0.3f, settings.Ambient, true, true,
                                                      false, 0);
    AttachVisuals(bee);
    // Set last, because FrameUpdate uses the managers made above without null checks.
    initialized_ = true;
}

// The managers keep the state; these draw it. Headless runs get them too: the null renderer
// counts their draws.
void GameManager::AttachVisuals(Bee* bee) {
    // A Ref to this visual is kept, since OnDestroy has to cut its link to the honey manager.
    auto* hexes = object().AddBehaviour<HoneyHexesVisual>();
    hexes->hexManager = hexManager.get();
    hexesVisual_ = hexes;
    if (bee) {
        bee->object().AddBehaviour<HoneyStackVisual>()->bee = bee;
        bee->object().AddBehaviour<CurrencyStreamVisual>()->bee = bee;
    }
    if (FlowersManager* flowersManager = FlowersManager::instance)
        flowersManager->object().AddBehaviour<FallingPetalsVisual>()->flowers = flowersManager;
    if (UIInventory* bar = inventoryBar_.get()) InventoryBarVisual::Build(scene(), bar);
}

// Rebuilt from scratch, skipping null slots, so FrameUpdate needs no null check of its own.
void GameManager::PrepareAlwaysUpdateList() {
    alwaysUpdateObjects.clear();
    for (InteractiveObject* o : interactiveObjects)
        if (o && o->alwaysUpdate) alwaysUpdateObjects.push_back(o);
}

// Links each key item to the object it opens. An item with itemId 12 gets the object whose
// GetUnlockItemId() is 12 as its unlockTarget; a negative id never matches. The search doesn't
// stop at a hit, so with several matches the last in the list wins.
void GameManager::PrepareCameraTargets() {
    for (GameItem* item : gameItems) {
        if (!item || !item->alive()) continue;
        for (InteractiveObject* o : interactiveObjects) {
            if (!o) continue;
            const int id = o->GetUnlockItemId();
            if (id >= 0 && id == item->itemId) item->unlockTarget = o;
        }
    }
}

void GameManager::FrameUpdate() {
    if (!initialized_) return;
    // Read again every frame, so a change of the stored setting takes effect without any
    // notification.
    canPlaySounds = Prefs::Get().GetInt(keys::kSound, 1) == 1;
    // The bee moves first; the objects, camera, helper bees and honey then react to where it is.
    if (Bee::instance) Bee::instance->UpdateBee();
    // Walks by index and reads the size each round, so an AlwaysUpdate call that appends to the
    // list can't invalidate the loop.
    for (std::size_t i = 0; i < alwaysUpdateObjects.size(); ++i)
        if (alwaysUpdateObjects[i]->alive()) alwaysUpdateObjects[i]->AlwaysUpdate();
    cameraManager->FrameUpdate();
    helperBeesManager->FrameUpdate();
    hexManager->FrameUpdate();
    bgrUpdateManger->FrameUpdate();
    tutorialManager->FrameUpdate();
    Audio();
    CheckEattenFlowersCount();
}

// Acts only on a change of state: with sound on, a music volume of exactly 0 is raised to
// audioVolume, while any other level is left as it is.
void GameManager::Audio() {
    const float v = GameSettings::Get().audioVolume;
    AudioSource* music = musicClip.get();
    AudioSource* ambient = ambientClip.get();
    if (canPlaySounds) {
        if (music && music->volume == 0) music->volume = v;
        if (ambient && ambient->volume == 0) ambient->volume = v * 0.5f;
    } else {
        if (music && music->volume > 0) music->volume = 0;
        if (ambient && ambient->volume > 0) ambient->volume = 0;
    }
}

// Passes on the share of uneaten flowers over the visible islands that are ready and connected to
// land. With 20 flowers and 5 eaten that is 1 - 5/20 = 0.75. Below six flowers it is a flat 1.0,
// which also keeps the division away from zero.
void GameManager::CheckEattenFlowersCount() {
    if (!VisibilityManager::instance) return;
    int total = 0, eaten = 0;
    for (IslandBase* i : VisibilityManager::instance->visibleIslands) {
        if (!i->ready || !i->connectedToLand) continue;
        total += i->totalFlowersCount;
        eaten += i->eattenFlowersCount;
    }
    if (restoreFlowersButton)
        restoreFlowersButton->SetVisibility(total >= 6 ? 1.0f - float(eaten) / float(total) : 1.0f);
}

// Only living bridges that are still locked and open at exactly this level are shown; with none,
// no camera tour starts.
void GameManager::NotifyBridgesAboutLevelChange(int level) {
    std::vector<ICameraAnimatorTarget*> targets;
    for (Bridge* b : bridges)
        if (b->alive() && b->levelToUnlock == level && b->locked) targets.push_back(b);
    if (targets.empty() || !cameraManager) return;
    cameraManager->ShowAnimation(CameraAnimator::SortTargetsListByDistance(targets), nullptr, nullptr);
}

void GameManager::ShowExit(std::function<void()> onAnimationFinished) {
    std::vector<ICameraAnimatorTarget*> targets;
    for (ExitIsland* e : exits)
        if (e->alive()) targets.push_back(e);
    // With no living exit the function returns without calling onAnimationFinished, so callers
    // can't count on the callback.
    if (targets.empty() || !cameraManager) return;
    // One hint panel for every exit tour: the tour shows and hides it.
    if (!exitHintPanel_) {
        if (auto& t = GameAssets::Get().exitCameraAnimationHintPanel) {
            // Made on first use and kept for later tours, inactive until one shows it. If there is
            // no template, the tour runs with a null panel.
            exitHintPanel_ = WorldLoader::Instantiate(scene(), t, nullptr);
            if (exitHintPanel_) exitHintPanel_->SetActive(false);
        }
    }
    cameraManager->ShowAnimation(CameraAnimator::SortTargetsListByDistance(targets), std::move(onAnimationFinished),
                                 exitHintPanel_.get());
}

void GameManager::ShowCameraTarget(ICameraAnimatorTarget* target, std::function<void()> onAnimationFinished,
                                   SceneObject* hintPanel) {
    if (!target || !cameraManager) return;
    // A single target still goes through the sorting call, because ShowAnimation is fed with its
    // result.
    std::vector<ICameraAnimatorTarget*> targets{target};
    cameraManager->ShowAnimation(CameraAnimator::SortTargetsListByDistance(targets), std::move(onAnimationFinished),
                                 hintPanel);
}

// Controls count as free while there is no camera manager, that is before Init makes it and after
// OnDestroy drops it.
bool GameManager::BeeControlsBlocked() const { return cameraManager && cameraManager->ControlsBlocked(); }

// Only x and z of the position count: a gift for (3, 0, 7) starts at (3, 50, 7), unrotated. The
// sound plays even if no gift could be made.
void GameManager::AddGift(const glm::vec3& position, int giftValue) {
    const Template& t = GameAssets::Get().giftTemplate;
    if (t) {
        if (SceneObject* gift = WorldLoader::Instantiate(scene(), t, &object())) {
            gift->SetPosition({position.x, 50.0f, position.z});
            gift->SetRotation(glm::quat(1, 0, 0, 0));
            if (auto* g = gift->Get<Gift>()) g->giftValue = giftValue;
        }
    }
    PlaySound(GameSettings::Get().FallingGift);
}

// Goes through the islands' own flower lists, so flowers on islands that aren't ready stay as they
// are.
void GameManager::RestoreAllFlowers() {
    for (Island* i : islands) {
        if (!i->ready) continue;
        for (Flower* f : i->flowers) f->Restore();
    }
}

// Writes to the store but doesn't flush it; the pause and quit callbacks do that themselves. The
// checks matter because those callbacks are subscribed before Init has made the helper bees
// manager.
void GameManager::SaveData() {
    if (Bee::instance) Bee::instance->SaveCarried();
    if (helperBeesManager) helperBeesManager->Save();
}

}  // namespace zumbra::game
