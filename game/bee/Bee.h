#pragma once
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Behaviour.h"
#include "game/world/Island.h"

namespace zumbra::game {

class Flower;

// The bee the player steers.
class Bee : public Behaviour {
public:
    static Bee* instance;
    Bee();
    ~Bee() override;

    // Authored.
    float acceleration = 25.0f;
    float maxSpeed = 18.0f;
    Ref<SceneObject> tutorialPosition;
    Ref<SceneObject> compassArrow;

    float speed = 0.0f;
    float targetAngle = 0.0f;
    glm::vec3 dir{1.0f, 0.0f, 0.0f};
    bool isEating = false;
    int honeyCollectedInFrame = 0;
    std::vector<Island*> nearbyIslands;
    Island* currentIsland = nullptr;
    Island* islandToUnlock = nullptr;
    float flyingSoundVolume = 0.0f;

    void OnAuthored() override;
    void Init();
    void UpdateBee();
    bool canInteract() const { return speed == 0.0f; }
    Island* islandUnderBee() const { return currentIsland; }
    void KillCompass();

    // Carried currencies.
    int Carried(Currency c) const;
    int honey = 0;
    int money = 0;
    int diamonds = 0;
    void SaveCarried() const;

private:
    void Controls();
    bool loggedNoIsland_ = false;
};

}  // namespace zumbra::game
