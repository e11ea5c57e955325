/*
 * Declares the behaviour that owns a world's managers, lists and state, and that other game code
 * reaches through IGameWorld or the context. The managers are held by unique_ptr here and mirrored
 * as raw pointers in the context, while the map lists live in the context and are only referred to
 * from here. Init fills all of this and OnDestroy releases the managers.
 */
#pragma once
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "game/core/GameContext.h"
#include "game/core/IGameWorld.h"
#include "game/core/WorldBalance.h"

namespace zumbra {
class AudioSource;
class Camera;
}  // namespace zumbra

namespace zumbra::game {

class Bee;
class Bridge;
class BgrUpdateManager;
class CameraManager;
class ExitIsland;
class Flower;
class GameItem;
class HelperBeesManager;
class HexManager;
class HoneyHexesVisual;
class ICameraAnimatorTarget;
class InteractiveObject;
class Inventory;
class Island;
class PlayerData;
class RestoreFlowersButton;
class TutorialManager;
class UIInventory;
class WorldSettings;

// Brings a world scene to life in a fixed order and drives it once per frame. Owns the world's
// game context: the managers it makes, the lists below and the world's state all go with it.
class GameManager : public Behaviour, public IGameWorld {
public:
    static constexpr Instance<GameManager, &GameContext::gameManager> instance{};
    GameManager();
    ~GameManager() override;

private:
    // The reference members below bind to its fields during construction, so it has to stay
    // declared ahead of them.
    GameContext context_;  // first in, last out

public:

    // Authored.
    glm::vec3 cameraDelta{0.0f, 40.0f, -28.0f};
    // Selects the world's settings, balance and player data, so it has to be right before OnCreate
    // runs.
    int worldId = 2;

    // These pointers are null until Init and again after OnDestroy. Replacing one directly would
    // leave the context's slot pointing at the old object.
    std::unique_ptr<WorldSettings> worldSettings;
    std::unique_ptr<PlayerData> playerData;
    std::unique_ptr<Inventory> inventory;
    std::unique_ptr<HexManager> hexManager;
    std::unique_ptr<BgrUpdateManager> bgrUpdateManger;
    std::unique_ptr<CameraManager> cameraManager;
    std::unique_ptr<HelperBeesManager> helperBeesManager;
    std::unique_ptr<TutorialManager> tutorialManager;
    std::unique_ptr<RestoreFlowersButton> restoreFlowersButton;
    // The world's lists and state, kept in its context (emptied slots of interactiveObjects are null).
    std::vector<Flower*>& flowers = context_.flowers;
    std::vector<InteractiveObject*>& interactiveObjects = context_.interactiveObjects;
    std::vector<GameItem*>& gameItems = context_.gameItems;
    // A subset of interactiveObjects, built once in Init; objects added to that list later are not
    // picked up by themselves.
    std::vector<InteractiveObject*>& alwaysUpdateObjects = context_.alwaysUpdateObjects;
    std::vector<Bridge*>& bridges = context_.bridges;
    std::vector<Island*>& islands = context_.islands;
    std::vector<ExitIsland*>& exits = context_.exits;
    Ref<AudioSource> musicClip;
    Ref<AudioSource> ambientClip;
    Ref<Camera> camera;
    // Overwritten from the stored sound setting every frame, so a value written here lasts only
    // until the next FrameUpdate.
    bool& canPlaySounds = context_.canPlaySounds;
    // Filled by LoadWorldBalance before the islands and flowers start.
    std::optional<WorldBalance>& worldBalance = context_.worldBalance;

    GameContext& context() { return context_; }

    void OnCreate() override;
    void OnDestroy() override;
    void Init();
    void FrameUpdate() override;

    void LoadWorldBalance();
    void NotifyBridgesAboutLevelChange(int level) override;
    void ShowExit(std::function<void()> onAnimationFinished) override;
    SceneObject* WorldRoot() override { return &object(); }
    void ShowCameraTarget(ICameraAnimatorTarget* target, std::function<void()> onAnimationFinished,
                          SceneObject* hintPanel) override;
    void AddGift(const glm::vec3& position, int giftValue) override;
    bool BeeControlsBlocked() const override;
    void RestoreAllFlowers();
    void SaveData();
    bool initialized() const { return initialized_; }

private:
    void CollectSceneObjects();
    void PrepareAlwaysUpdateList();
    void PrepareCameraTargets();
    void Audio();
    void CheckEattenFlowersCount();
    void AttachVisuals(Bee* bee);
    // Both stay 0 when the scene has no engine, in which case nothing was subscribed.
    std::uint64_t pauseToken_ = 0, quitToken_ = 0;
    bool initialized_ = false;
    // Refs and not owners: these objects belong to the scene, so each use checks that they are
    // still there.
    Ref<SceneObject> exitHintPanel_;
    Ref<HoneyHexesVisual> hexesVisual_;
    Ref<UIInventory> inventoryBar_;
};

}  // namespace zumbra::game
