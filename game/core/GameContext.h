#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "game/core/WorldBalance.h"

namespace zumbra::game {

class Bee;
class BgrUpdateManager;
class Bridge;
class CameraManager;
class CurrencyVault;
class ExitIsland;
class Flower;
class FlowerParticles;
class FlowersManager;
class GameAssets;
class GameItem;
class GameManager;
class GameOverlay;
class GameSettings;
class HelperBeesManager;
class HexManager;
class ICurrencyCarrier;
class IGameScreens;
class IGameServices;
class IGameWorld;
class IHoneyCollector;
class ILevelDisplay;
class InteractiveObject;
class Inventory;
class Island;
class PlayerData;
class RestoreFlowersButton;
class TouchJoystick;
class TutorialManager;
class UIManager;
class VisibilityManager;
class WaterScaler;
class WorldSettings;

// The state of one running world: its bee, managers, camera, UI, lists of scene objects, world id
// and balance, the sound flag and the services the game asks of the app. The world's GameManager
// owns it, so a world torn down takes all of it along and the next world (or a test) starts fresh.
//
// The newest context still alive is the current one; the `instance` accessors of the game's
// classes (`Bee::instance`, `HexManager::instance`, ...) read its slots. Without any context they
// read an empty fallback context, so code run outside a world sees no bee and no managers.
class GameContext {
public:
    GameContext();
    ~GameContext();
    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;

    static GameContext* Current() { return current_; }
    static GameContext& Get() { return current_ ? *current_ : Fallback(); }

    // Scene behaviours of the world, found when it starts; empty once their object is destroyed.
    Ref<GameManager> gameManager;
    Ref<Bee> bee;
    Ref<TouchJoystick> touchJoystick;
    Ref<FlowersManager> flowersManager;
    Ref<FlowerParticles> flowerParticles;
    Ref<VisibilityManager> visibilityManager;
    Ref<WaterScaler> waterScaler;
    Ref<UIManager> uiManager;
    Ref<GameOverlay> gameOverlay;
    // The same bee and overlay as the rooms below them see them.
    Ref<ICurrencyCarrier> carrier;
    Ref<IHoneyCollector> honeyCollector;
    Ref<ILevelDisplay> levelDisplay;

    // Fills a slot and the views of it (called where the class is known: the game manager, tests).
    template <class B>
    void SetBee(B* b) {
        bee = b;
        carrier = b;
        honeyCollector = b;
    }
    template <class O>
    void SetGameOverlay(O* o) {
        gameOverlay = o;
        levelDisplay = o;
    }

    // Made by GameManager.Init and owned by it; null before and after.
    WorldSettings* worldSettings = nullptr;
    PlayerData* playerData = nullptr;
    Inventory* inventory = nullptr;
    HexManager* hexManager = nullptr;
    BgrUpdateManager* bgrUpdateManager = nullptr;
    CameraManager* cameraManager = nullptr;
    HelperBeesManager* helperBeesManager = nullptr;
    TutorialManager* tutorialManager = nullptr;
    RestoreFlowersButton* restoreFlowersButton = nullptr;

    // What the rooms below the game manager ask of it; null without one.
    IGameWorld* world = nullptr;

    int worldId = 0;
    std::optional<WorldBalance> worldBalance;
    bool canPlaySounds = true;

    // The world's scene objects, gathered at start. A killed object leaves them: its slot in
    // interactiveObjects and gameItems becomes null, it is removed from alwaysUpdateObjects.
    std::vector<Island*> islands;
    std::vector<Flower*> flowers;
    std::vector<InteractiveObject*> interactiveObjects;
    std::vector<GameItem*> gameItems;
    std::vector<InteractiveObject*> alwaysUpdateObjects;
    std::vector<Bridge*> bridges;
    std::vector<ExitIsland*> exits;

    // Every currency vault alive in this world, in creation order (reports and tests).
    std::vector<CurrencyVault*> vaults;
    // A hint panel or popup several objects share → the object that showed it last; only that
    // one may hide it.
    std::map<const void*, const void*> panelOwners;
    // Sound name → real time it last started (GameAudioSource's repeat time-outs).
    std::map<std::string, double, std::less<>> lastPlayedAt;

    // Loaded from the content folder on first use in this world.
    GameAssets& assets();
    GameSettings& settings();

    // Ads and other services the game asks for; a DefaultGameServices until the app installs its own.
    IGameServices& services();
    void SetServices(std::shared_ptr<IGameServices> s);
    // Screens the rules open (bee upgrades, finish-building offer); a NoGameScreens until the UI
    // manager installs its own, which it must take back (null) before it goes.
    IGameScreens& screens();
    void SetScreens(IGameScreens* s) { screens_ = s; }

    // Shared with whoever must outlive-check this context (a vault made in it, say).
    std::shared_ptr<const Life> life() const { return life_; }

private:
    struct FallbackTag {};
    explicit GameContext(FallbackTag);
    static GameContext& Fallback();
    static GameContext* current_;

    GameContext* previous_ = nullptr;
    std::shared_ptr<Life> life_ = std::make_shared<Life>();
    std::unique_ptr<GameAssets> assets_;
    std::unique_ptr<GameSettings> settings_;
    std::shared_ptr<IGameServices> services_;
    IGameScreens* screens_ = nullptr;
    std::unique_ptr<IGameScreens> noScreens_;
};

// `X::instance` of a game class: the X in a slot of the current context. Reads like the pointer
// it stands for (`Bee::instance->speed`, `if (HexManager::instance)`, `Bee* b = Bee::instance`);
// a lookup is two loads, no search.
template <class T, auto Slot>
class Instance {
public:
    T* get() const { return Resolve(GameContext::Get().*Slot); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    operator T*() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    static T* Resolve(T* p) { return p; }
    static T* Resolve(const Ref<T>& r) { return r.get(); }
};

}  // namespace zumbra::game
