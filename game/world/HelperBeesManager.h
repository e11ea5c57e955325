#pragma once
#include <array>
#include <functional>
#include <glm/glm.hpp>
#include <string>

#include "engine/core/Behaviour.h"
#include "game/core/GameContext.h"

namespace zumbra {
class ParticleSystem;
}

namespace zumbra::game {

class Flower;

enum class HelperBeeState { Growing = 0, Swarming = 1, FlyingToFlower = 2, Eating = 3, FlyingAway = 4 };

// A computer-steered bee that swarms around the player's bee, eats ripe flowers for it and flies
// away when its time is up.
class HelperBee : public Behaviour {
public:
    Ref<SceneObject> leftWing, rightWing;  // "Model/LeftWing", "Model/RightWing" when not given
    glm::vec3 playerVector{0.0f};
    float playerDistance = 0.0f;
    Ref<Flower> targetFlower;
    glm::vec3 targetOnFlower{0.0f};
    float age = 300.0f;
    float speed = 25.0f;
    float maxBeeDistance = 10.0f;
    float swarmingRotationSpeed = 2.0f;
    float rotationSpeed = 2.0f;
    float defaultY = 10.0f;
    float counterChangeY = 3.0f;
    glm::vec3 velocity{1.0f, 0.0f, 0.0f};
    float growCounter = 0.0f;
    float eatingMultiplier = 0.2f;
    HelperBeeState state = HelperBeeState::Growing;
    ParticleSystem* emission = nullptr;
    bool isDead = false;

    void Setup(bool startSmall);
    void UpdateBee();
    // Where it is in the world (its own placement when its parent sits at the origin, the usual case).
    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& p);
    float GetAge() const { return age; }
    void SetAge(float a) { age = a; }
    static const char* StateName(HelperBeeState s);

private:
    bool placedInWorld_ = false;
    glm::vec3 targetFlowerPos_{0.0f};  // flowers stand still
    void Fly(float speedXZ, float targetY);
    void RotateTo(const glm::vec3& v);
    void AgeStep();
    void SetEmitting(bool on);
    void SetScale(float s);
    void GrowingStep();
    void SwarmingStep();
    void FlyingToFlowerStep();
    void EatingStep();
    void FlyingAwayStep();
};

// The floating pick-up that gives one stored helper bee: it rises, settles and can be caught.
class HelperBeeSymbol : public Behaviour {
public:
    static constexpr float START_Y = 3.0f;
    static constexpr float MAX_Y = 18.0f;
    static constexpr float FINAL_Y = 8.5f;
    static constexpr float START_SCALE = 0.1f;
    static constexpr float CATCH_DISTANCE_SQUARED = 25.0f;
    static constexpr float MAX_AGE = 12.0f;
    static constexpr float MULT_Y = 5.5f;
    static constexpr float SHOW_SPIKE = 2.7272727f;

    Ref<SceneObject> bee;  // the turning model ("Model" child when not given)
    float counter = 0.0f;
    float rotCounter = 0.0f;
    float lifetime = 0.0f;
    bool canBeCatched = false;

    void OnCreate() override;
    void FrameUpdate() override;
};

// Turning rings around a marker (decoration).
class SuperBeeSymbol : public Behaviour {
public:
    static constexpr float RADIUS = 5.0f;
    std::array<Ref<SceneObject>, 3> rings;  // "Ring0".."Ring2" when not given
    Ref<SceneObject> sSign;                 // optional ("Sign")
    float counter = 0.0f;
    float signCounter = 0.0f;

    void OnCreate() override;
    void FrameUpdate() override;
};

// The add-bee button's rules: what it shows and its animation counters; the heads-up display draws
// it and forwards its taps.
class AddBeeButton {
public:
    int beesCount = 0;
    int targetBeesCount = 0;
    bool shown = false;      // the whole button
    bool plusShown = false;  // "spend a stored bee"
    bool videoShown = false;
    std::string label;
    float buttonPulseCounter = 0.0f;
    bool doButtonPulse = true;
    float plusScale = 1.0f;
    glm::vec4 plusColor{1.0f};
    float beeIconScale = 1.0f;
    float beeIconRoll = 0.0f;
    float beeSizeCounter = 0.0f;
    float helperBeeCounter = 0.0f;
    bool helperBeeShown = false;
    glm::vec2 helperBeeStartPos{0.0f}, helperBeeDeltaPos{0.0f}, helperBeePos{0.0f};
    float helperBeeScale = 1.0f;
    glm::vec2 beeIconPos{0.0f};  // set by the display: where the flying bee lands (button frame)
    // The display's answers: no video to show (the no-ad popup), and the VIP bar that hands out a
    // watched video's reward. Without them nothing is shown and the reward comes at once.
    std::function<void()> showNoAdPopup;
    std::function<void(std::function<void()> reward)> showVipBar;

    // Shown only when "ADD_BEE_BUTTON_ACTIVE" is "TRUE" (any case) and the world is not linear.
    void Setup(int count);
    void SetCount(int count, bool showButtons);
    void OnPlusTap();
    void OnVideoTap();
    void FrameUpdate(float dt, bool canAddMore);
    // A stored bee flies from a screen point (in the button's frame) into the icon.
    void AddBee(int count, glm::vec2 from);
    int videoRequests = 0;

private:
    void StartVideo();
};

// The world's helper bees (at most 12 out at once), the stored bees the player may spend, the
// symbols that give them, and the add-bee button.
class HelperBeesManager {
public:
    static constexpr Instance<HelperBeesManager, &GameContext::helperBeesManager> instance{};
    static constexpr int MAX_COUNT = 12;
    static constexpr float BEE_DISTANCE = 3.0f;
    static constexpr float BEE_DISTANCE_SQUARED = 9.0f;

    // The remote intervals as the rules use them (a minimum above its maximum is swapped).
    struct Intervals {
        int timeInterval = 30;
        int flowerIntervalMin = 4;
        int flowerIntervalMax = 7;
        int flowerIntervalAfterTime = 1;
        int firstFlowerInterval = 2;
        bool swapped = false;
    };
    static Intervals ReadIntervals();

    HelperBeesManager();
    ~HelperBeesManager();
    HelperBeesManager(const HelperBeesManager&) = delete;
    HelperBeesManager& operator=(const HelperBeesManager&) = delete;

    Ref<Flower> nearestFlower;
    std::array<Ref<HelperBee>, MAX_COUNT> bees;
    int count = 0;
    int minionBeesToUse = 0;
    int helperBeeFrequencyInterval = -1;
    AddBeeButton addBeeButton;

    void Load();
    void Save() const;
    void FrameUpdate();

    // A video reward or a spent stored bee: one bee grows in near the player.
    void AddHelperBee();
    // A bee freed from a cage, at the anchor's pose, at full size.
    void AddCageBee(SceneObject& anchor);
    bool CanAddMoreBees() const { return count < MAX_COUNT; }
    bool UseMinionBee();
    void AddMinionBee(int n, const glm::vec3& position);
    void AddHelperBeeSymbol(const glm::vec3& position);
    bool AddHelperBeeSymbolIfPossible(const glm::vec3& position);
    int liveBees() const { return count; }
    HelperBee* bee(int i) const { return i >= 0 && i < count ? bees[std::size_t(i)].get() : nullptr; }
    // Symbols alive now (reports).
    int symbolsAlive() const;
    // A passing effect (the show effect, a catch glitter) removed after `seconds`.
    void AddTimedEffect(SceneObject* effect, float seconds);

private:
    HelperBee* CreateBee(const glm::vec3& position, const glm::quat& rotation);
    glm::vec3 SpawnPoint(float& yaw) const;
    void CheckPlayerEatenFlowers();
    SceneObject* Root() const;
    void TimedEffectsStep(float dt);
    std::array<Flower*, 8> playerFlowers_{};  // eaten up by the player in the last frame
    struct TimedEffect {
        Ref<SceneObject> object;
        float timeLeft = 0.0f;
    };
    std::array<TimedEffect, 16> effects_{};
};

}  // namespace zumbra::game
