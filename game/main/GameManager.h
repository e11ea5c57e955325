#pragma once
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Behaviour.h"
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
class TutorialManager;
class WorldSettings;

// Brings a world scene to life in a fixed order and drives it once per frame.
class GameManager : public Behaviour {
public:
    static GameManager* instance;
    GameManager();
    ~GameManager() override;

    // Authored.
    glm::vec3 cameraDelta{0.0f, 40.0f, -28.0f};
    int worldId = 2;

    std::unique_ptr<WorldSettings> worldSettings;
    std::unique_ptr<PlayerData> playerData;
    std::unique_ptr<Inventory> inventory;
    std::unique_ptr<HexManager> hexManager;
    std::unique_ptr<BgrUpdateManager> bgrUpdateManger;
    std::unique_ptr<CameraManager> cameraManager;
    std::unique_ptr<HelperBeesManager> helperBeesManager;
    std::unique_ptr<TutorialManager> tutorialManager;
    std::vector<Flower*> flowers;
    std::vector<InteractiveObject*> interactiveObjects;  // emptied slots are null
    std::vector<GameItem*> gameItems;
    std::vector<InteractiveObject*> alwaysUpdateObjects;
    std::vector<Bridge*> bridges;
    std::vector<Island*> islands;
    std::vector<ExitIsland*> exits;
    Ref<AudioSource> musicClip;
    Ref<AudioSource> ambientClip;
    Ref<Camera> camera;
    bool canPlaySounds = true;
    std::optional<WorldBalance> worldBalance;

    void OnCreate() override;
    void OnDestroy() override;
    void Init();
    void FrameUpdate() override;

    void LoadWorldBalance();
    void NotifyBridgesAboutLevelChange(int level);
    void ShowExit(std::function<void()> onAnimationFinished);
    void ShowCameraTarget(ICameraAnimatorTarget* target, std::function<void()> onAnimationFinished,
                          SceneObject* hintPanel);
    void AddGift(const glm::vec3& position, int giftValue);
    void RestoreAllFlowers();
    void SaveData();
    bool initialized() const { return initialized_; }

private:
    void PrepareAlwaysUpdateList();
    void PrepareCameraTargets();
    void Audio();
    void CheckEattenFlowersCount();
    void AttachVisuals(Bee* bee);
    std::uint64_t pauseToken_ = 0, quitToken_ = 0;
    bool initialized_ = false;
    Ref<SceneObject> exitHintPanel_;
    Ref<HoneyHexesVisual> hexesVisual_;
};

}  // namespace zumbra::game
