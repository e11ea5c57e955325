/*
 * Keeps one edge of an island closed until its key item is used, and remembers the opening in the
 * preferences. IslandBlockade measures a point against the edge, EdgeLock works on lock state that
 * the island owns, and LockMarker animates the padlock. AvoidObstacle ties them together: it
 * measures, tries the key, updates the hint and returns the position the bee may take.
 */
#include "game/world/UnlockableIsland.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/storage/SettingsStore.h"
#include "engine/world/WorldLoader.h"
#include "game/core/GameContext.h"
#include "game/core/StoredKeys.h"
#include "game/util/TweenMath.h"
#include "game/world/Inventory.h"
#include "game/world/Lock.h"

namespace zumbra::game {

IslandBlockade::IslandBlockade(Island& island) : islandNode(&island.object()) {
    const glm::vec3 a = island.BoxPoint({-0.5f, 0.0f, 0.5f});
    const glm::vec3 b = island.BoxPoint({0.5f, 0.0f, 0.5f});
    pointA = {a.x, a.z};
    const glm::vec2 ab(b.x - a.x, b.z - a.z);
    scale_ = glm::length(ab);
    oneAB = scale_ > 0.0f ? ab / scale_ : glm::vec2(1.0f, 0.0f);
    // Perpendicular to the edge, pointing into the island: an edge running along +x gives (0, -1),
    // towards smaller z.
    oneAB90 = {oneAB.y, -oneAB.x};
}

// Refreshes the distances and flags even when unlocked; only the returned point depends on the
// lock. For an edge from (0, 20) along +x, p at (5, 14) has distanceX 5 and distanceZ 6, so a
// locked edge moves it to (5, 12), 8 units in, with its height kept.
glm::vec3 IslandBlockade::CalculateDistance(const glm::vec3& p) {
    const glm::vec2 d = glm::vec2(p.x, p.z) - pointA;
    distanceZ = glm::dot(d, oneAB90);
    distanceX = glm::dot(d, oneAB);
    if (distanceX >= -1.0f && distanceX <= 21.0f && distanceZ >= -1.0f && distanceZ <= 21.0f) {
        inBlockDistance = distanceZ <= blockDistance;
        inActionDistance = distanceZ <= actionDistance;
    } else {
        inBlockDistance = inActionDistance = false;
    }
    if (locked && inBlockDistance) {
        const glm::vec2 q = pointA + distanceX * oneAB + blockDistance * oneAB90;
        return {q.x, p.y, q.y};
    }
    return p;
}

// Both u and v are fractions of the edge's length, so (0.5, 0) is its midpoint.
glm::vec2 IslandBlockade::GetPoint(float u, float v) const {
    return pointA + (scale_ * u) * oneAB + (scale_ * v) * oneAB90;
}

void LockMarker::FrameUpdate() {
    const float dt = Time::deltaTime();
    counter += 180.0f * dt;
    while (counter >= 360.0f) counter -= 360.0f;
    if (SceneObject* m = lockObject.get())
        m->localRotation = glm::quat(glm::radians(glm::vec3(-90.0f, counter, 0.0f)));
    if (show) {
        // Growing takes half a second; show then drops, which leaves only the spin running.
        scaleCounter = std::min(1.0f, scaleCounter + 2.0f * dt);
        if (scaleCounter >= 1.0f) show = false;
        object().localScale = glm::vec3(0.1f + 0.9f * TweenMath::TweenShowSmooth(scaleCounter, 0.8f, 1.4f));
    } else if (hide) {
        // The marker destroys its own object once the fly-away step reports that it is done, so
        // callers only need to call Hide.
        if (!FlyAwayStep(object(), scaleCounter, baseY_, 50.0f)) scene().Destroy(&object());
    }
}

void LockMarker::Show() {
    if (show) return;
    show = true;
    hide = false;
    scaleCounter = 0.0f;
    object().localScale = glm::vec3(0.1f);
    object().SetActive(true);
}

void LockMarker::Hide() {
    if (hide) return;
    hide = true;
    show = false;
    scaleCounter = 0.0f;
    baseY_ = object().position().y;
}

LockMarker* CreateLockMarker(Island& island, const Template& t, const IslandBlockade& blockade) {
    SceneObject* parent = island.flowersContainer ? island.flowersContainer.get() : &island.object();
    SceneObject* o = t ? WorldLoader::Instantiate(island.scene(), t, parent) : nullptr;
    if (!o) o = island.scene().CreateObject("LockMarker", parent);
    const glm::vec2 pt = blockade.GetPoint(0.5f, 0.0f);
    // Set in world space after parenting, so the container's own transform doesn't shift the
    // marker off the edge.
    o->SetPosition({pt.x, 5.0f, pt.y});
    o->SetRotation(glm::quat(1, 0, 0, 0));
    LockMarker* m = o->Get<LockMarker>();
    if (!m) m = o->AddBehaviour<LockMarker>();
    m->Show();
    return m;
}

void EdgeLock::Init(const std::string& saveKey) {
    locked = Prefs::Get().GetInt(saveKey, 0) == 0;
    // The assignment replaces the whole blockade, including its locked flag, which starts as true.
    // The stored state must therefore be copied in afterwards.
    blockade = IslandBlockade(island);
    blockade.locked = locked;
    if (island.ready && locked) AddMarker();
}

void EdgeLock::OnPaid() {
    if (locked) AddMarker();
}

void EdgeLock::AddMarker() {
    // Init and OnPaid can both ask for a marker; the check keeps it to one.
    if (!marker) marker = CreateLockMarker(island, markerTemplate, blockade);
}

void EdgeLock::Open(const std::string& saveKey) {
    if (LockMarker* m = marker.get()) m->Hide();
    // The reference is dropped at once while the padlock finishes flying off by itself.
    marker = nullptr;
    locked = false;
    blockade.locked = false;
    Prefs::Get().SetInt(saveKey, 1);
}

void UnlockableIsland::Init() {
    Island::Init();
    lockSaveKey = keys::LockOpened(GameContext::Get().worldId, lockId);
    Edge().Init(lockSaveKey);
}

void UnlockableIsland::OnPaid() {
    Island::OnPaid();
    Edge().OnPaid();
}

void UnlockableIsland::AddLockMarker() {
    Edge().AddMarker();
}

glm::vec3 UnlockableIsland::AvoidObstacle(const glm::vec3& p) {
    const glm::vec3 q = islandBlockade.CalculateDistance(p);
    // The measurement above must come first, as it sets inActionDistance. That range (15) exceeds
    // the blocking one (8), so the key is tried before the bee reaches the held line, and an open
    // edge never asks for the item.
    if (objLocked && islandBlockade.inActionDistance && Inventory::instance &&
        Inventory::instance->UseGameItem(unlockItemId))
        Unlock();
    const bool want = objLocked && islandBlockade.inActionDistance;
    // The panel is touched only when the wish changes; unlocking in this step also hides it.
    if (want != hintShown) {
        hintShown = want;
        if (SceneObject* h = hintPanel.get()) h->SetActive(want);
    }
    // The key opened the edge this very step: nothing holds the bee back any more.
    return objLocked ? q : p;
}

void UnlockableIsland::Unlock() {
    Edge().Open(lockSaveKey);
}

}  // namespace zumbra::game
