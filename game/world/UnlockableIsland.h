#pragma once
#include <glm/glm.hpp>
#include <string>

#include "engine/world/Template.h"
#include "game/world/Island.h"

namespace zumbra::game {

// One edge of an island that holds the bee back while locked. Points are (x, z).
class IslandBlockade {
public:
    IslandBlockade() = default;
    // The island's far edge in z: from box point (-0.5, 0, 0.5) to (0.5, 0, 0.5).
    explicit IslandBlockade(Island& island);

    SceneObject* islandNode = nullptr;
    glm::vec2 pointA{0.0f};
    glm::vec2 oneAB{1.0f, 0.0f};
    glm::vec2 oneAB90{0.0f, -1.0f};
    float distanceX = 0.0f;
    float distanceZ = 0.0f;
    bool locked = true;
    bool inBlockDistance = false;
    bool inActionDistance = false;
    float blockDistance = 8.0f;
    float actionDistance = 15.0f;

    // Measures p against the edge; a locked edge holds p blockDistance away.
    glm::vec3 CalculateDistance(const glm::vec3& p);
    glm::vec2 GetPoint(float u, float v) const;

private:
    float scale_ = 1.0f;  // the edge's length
};

// The spinning padlock shown over a key-locked edge.
class LockMarker : public Behaviour {
public:
    Ref<SceneObject> lockObject;
    bool show = false;
    bool hide = false;
    float counter = 0.0f;
    float scaleCounter = 0.0f;

    void FrameUpdate() override;
    void Show();
    void Hide();

private:
    float baseY_ = 5.0f;
};

// The stored lock on one edge of an island and its padlock marker, shared by the key-locked island
// and the video-locked bridge, which keep the state in fields of their own.
struct EdgeLock {
    Island& island;
    const Template& markerTemplate;
    IslandBlockade& blockade;
    Ref<LockMarker>& marker;
    bool& locked;

    // Reads the stored state under `saveKey` (1 = open) and measures the edge; a risen island
    // shows its padlock at once.
    void Init(const std::string& saveKey);
    // The island has risen: a closed edge shows its padlock.
    void OnPaid();
    void AddMarker();
    // Opens for good: the padlock flies off, the bee may pass, 1 is stored under `saveKey`.
    void Open(const std::string& saveKey);
};

// An island that, once risen, stays blocked along one edge until the bee brings its key.
class UnlockableIsland : public Island {
public:
    Template lockTemplate;
    int lockId = 0;
    int unlockItemId = 0;
    bool objLocked = true;
    Ref<LockMarker> lockObject;
    IslandBlockade islandBlockade;
    std::string lockSaveKey;

    void Init() override;
    void OnPaid() override;
    glm::vec3 AvoidObstacle(const glm::vec3& p) override;
    void AddLockMarker();
    void Unlock();
    const char* kind() const override { return "unlockable"; }

private:
    EdgeLock Edge() { return {*this, lockTemplate, islandBlockade, lockObject, objLocked}; }
};

// Places a lock marker over the blockade's edge midpoint, under the island's flowers container.
LockMarker* CreateLockMarker(Island& island, const Template& t, const IslandBlockade& blockade);

}  // namespace zumbra::game
