#pragma once
#include "game/bee/CameraManager.h"
#include "game/world/Island.h"

namespace zumbra::game {

// An island that opens at a player level and price.
class Bridge : public Island, public ICameraAnimatorTarget {
public:
    int bridgeId = 0;
    int levelToUnlock = 1;

    void Init() override;
    glm::vec3 GetPosition() override { return object().position(); }
    void CameraAnimatorPlay(CameraAnimator& animator) override;
    std::shared_ptr<const Life> TargetLife() const override { return life(); }
    const char* kind() const override { return "bridge"; }
};

// The world's exit, paid in diamonds.
class ExitIsland : public Island, public ICameraAnimatorTarget {
public:
    void Init() override;
    glm::vec3 GetPosition() override { return object().position(); }
    void CameraAnimatorPlay(CameraAnimator& animator) override;
    std::shared_ptr<const Life> TargetLife() const override { return life(); }
    const char* kind() const override { return "exit"; }
};

}  // namespace zumbra::game
