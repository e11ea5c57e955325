#pragma once
#include <functional>
#include <glm/glm.hpp>

namespace zumbra {
class SceneObject;
}

namespace zumbra::game {

class ICameraAnimatorTarget;

// What the rooms below the game manager ask of the running world; the GameManager answers and is
// reached through GameContext::world.
class IGameWorld {
public:
    virtual ~IGameWorld() = default;
    // The player reached `level`: the bridges it unlocks are shown by the camera.
    virtual void NotifyBridgesAboutLevelChange(int level) = 0;
    // A gift worth giftValue falls from the sky at position (x, z).
    virtual void AddGift(const glm::vec3& position, int giftValue) = 0;
    // The camera flies to one target, lets it reveal itself and flies back.
    virtual void ShowCameraTarget(ICameraAnimatorTarget* target, std::function<void()> onAnimationFinished,
                                  SceneObject* hintPanel) = 0;
    // True while the camera tours: the bee takes no input.
    virtual bool BeeControlsBlocked() const = 0;
    // The object objects made at run time (helper bees, symbols) hang under.
    virtual SceneObject* WorldRoot() = 0;
    // The camera flies over the world's exits; onFinished once it is back (never without exits).
    virtual void ShowExit(std::function<void()> onFinished) = 0;
};

}  // namespace zumbra::game
