#pragma once
#include <vector>

#include "game/world/InteractiveObject.h"

namespace zumbra {
class AudioSource;
}

namespace zumbra::game {

class Flower;

// One spout of a windmill's water; its effect object is switched on when the windmill starts.
class WindmillWater : public InteractiveObject {
public:
    Ref<SceneObject> particleSystem;

    bool Init() override;
    void StartWater();
    bool running() const;
    const char* kind() const override { return "windmillWater"; }
};

// Waters the flowers inside its box volume: they stay small and cannot be eaten until it runs.
class Windmill : public InteractiveObject {
public:
    Ref<SceneObject> top, rotor;
    std::vector<Ref<WindmillWater>> waterSources;
    float rotorCounter = 0.0f;
    float rotationSpeedCounter = 0.0f;
    float topCounter = 0.25f;
    std::vector<Flower*> flowerList;
    Ref<AudioSource> windmillClip;

    bool Init() override;
    void InnerUpdate() override;
    void UpdateInteractAnimation() override;
    void StartWater();
    bool waterStarted() const { return waterStarted_; }
    const char* kind() const override { return "windmill"; }

private:
    bool waterStarted_ = false;
};

}  // namespace zumbra::game
