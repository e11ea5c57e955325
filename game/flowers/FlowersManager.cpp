/*
 * Prepares the three flower types that flowers copy their definition from. FromAuthored reads and
 * checks authored values; Init then applies the world balance, and FlowerDef::Setup derives the
 * timings and builds the petals and the mesh set. Flowers copying a definition share its mesh set,
 * so LateFrameUpdate moves the falling petals of a type in one place, not per flower.
 */
#include "game/flowers/FlowersManager.h"

#include <fmt/core.h>

#include "engine/core/Time.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"
#include "engine/world/AuthoredValue.h"
#include "game/flowers/Flower.h"
#include "game/flowers/FlowerMeshSet.h"
#include "game/core/GameContext.h"
#include "game/core/WorldBalance.h"

namespace zumbra::game {

// Turns multipliers into seconds. With a multiplier of 1.5, a base of 3 and 6 petals, eatTime is
// 4.5 and petalInterval 0.75. The hex interval is not scaled, so a longer meal is split into more
// releases.
void FlowerEconomy::Setup(int petalsCount, float baseEat, float baseHex, float baseRevive) {
    eatTime = eatTimeMultiplier * baseEat;
    petalInterval = petalsCount > 0 ? eatTime / float(petalsCount) : eatTime;
    hexInterval = baseHex;
    reviveTime = reviveTimeMultiplier * baseRevive;
}

std::shared_ptr<Mesh> FlowerDef::BuildPetal(const PetalShape& s, const std::string& name, int steps) {
    auto ours = MeshBuilder().Petal(s.length, s.width, s.cup, s.baseColor, s.tipColor, steps).Build(name);
    // Ours (y up) to the modelling tool's axes (z up): (x, y, z) → (x, -z, y).
    for (auto* list : {&ours->positions, &ours->normals})
        for (glm::vec3& v : *list) v = {v.x, -v.z, v.y};
    // The positions changed after Build, so the bounds have to be worked out afresh.
    ours->RecalculateBounds();
    return ours;
}

void FlowerDef::Setup(const std::shared_ptr<Material>& material, float baseEat, float baseHex,
                      float baseRevive) {
    // Comes first because the petal count divides the eating time below and sets the number of
    // head models.
    if (petalsCount < 1) {
        fmt::print(stderr, "FlowersManager: a flower type has {} petals; using 1\n", petalsCount);
        petalsCount = 1;
    }
    for (FlowerEconomy* e : {&economy, &economyBigger}) {
        if (e->hexesPerEmit < 1) {
            fmt::print(stderr, "FlowersManager: hexesPerEmit {} is not allowed; using 1\n", e->hexesPerEmit);
            e->hexesPerEmit = 1;
        }
        e->Setup(petalsCount, baseEat, baseHex, baseRevive);
    }
    // The falling petals have to be chosen before petalA and petalB get their defaults. Afterwards
    // both would be set, and the falling petals would take the head's meshes instead of those
    // built with 3 steps.
    if (!fallingA) fallingA = petalA ? petalA : BuildPetal(petalShapeA, "FallingPetalA", 3);
    if (!fallingB) fallingB = petalB ? petalB : BuildPetal(petalShapeB, "FallingPetalB", 3);
    if (!petalA) petalA = BuildPetal(petalShapeA, "PetalA");
    if (!petalB) petalB = BuildPetal(petalShapeB, "PetalB");
    meshSet = std::make_shared<FlowerMeshSet>(petalA, petalB, petalsCount, material, fallingA, fallingB);
}

namespace {

// Overwrites only the members present, so missing ones keep their values. The range checks come
// after the loop and judge the merged result; on failure e may already be partly changed.
bool ReadEconomy(FlowerEconomy& e, const AuthoredValue& v, std::string& error) {
    // The comma expression stores the message and returns false; the other error returns here work
    // the same way.
    if (!v.isObject()) return error = "expected an economy object", false;
    struct F {
        const char* key;
        float* f;
        int* i;
    } fields[] = {{"eatTimeMultiplier", &e.eatTimeMultiplier, nullptr},
                  {"totalHoney", nullptr, &e.totalHoney},
                  {"hexesPerEmit", nullptr, &e.hexesPerEmit},
                  {"reviveTimeMultiplier", &e.reviveTimeMultiplier, nullptr}};
    for (const F& f : fields) {
        const AuthoredValue m = v.member(f.key);
        if (!m.valid()) continue;
        // Exactly one of the two pointers is set per row, and it selects the type to read.
        if (f.f ? !m.Get(*f.f) : !m.Get(*f.i))
            return error = std::string(f.key) + " has the wrong type", false;
    }
    if (e.totalHoney < 0) return error = "totalHoney must not be negative", false;
    if (e.hexesPerEmit < 1) return error = "hexesPerEmit must be at least 1", false;
    if (e.eatTimeMultiplier < 0 || e.reviveTimeMultiplier < 0)
        return error = "multipliers must not be negative", false;
    return true;
}

bool ReadPetal(PetalShape& s, const AuthoredValue& v, std::string& error) {
    if (!v.isObject()) return error = "expected a petal object", false;
    struct F {
        const char* key;
        float* f;
        glm::vec4* c;
    } fields[] = {{"length", &s.length, nullptr},
                  {"width", &s.width, nullptr},
                  {"cup", &s.cup, nullptr},
                  {"baseColor", nullptr, &s.baseColor},
                  {"tipColor", nullptr, &s.tipColor}};
    for (const F& f : fields) {
        const AuthoredValue m = v.member(f.key);
        if (!m.valid()) continue;
        if (f.f ? !m.Get(*f.f) : !m.Get(*f.c))
            return error = std::string(f.key) + " has the wrong type", false;
    }
    // Written as a negated comparison so that NaN is refused as well.
    if (!(s.length > 0) || !(s.width > 0)) return error = "petal length and width must be positive", false;
    return true;
}

}  // namespace

// Reads a definition on top of the values def already holds. Parts are handled in table order and
// the first error stops the reading, leaving the earlier parts applied.
bool FlowerDef::FromAuthored(FlowerDef& def, const AuthoredValue& v, std::string& error) {
    if (!v.isObject()) return error = "expected a flower definition object", false;
    if (AuthoredValue n = v.member("petalsCount"); n.valid()) {
        if (!n.Get(def.petalsCount)) return error = "petalsCount must be an integer", false;
        if (def.petalsCount < 1 || def.petalsCount > 64) return error = "petalsCount must be 1 to 64", false;
    }
    struct Part {
        const char* key;
        bool (*read)(FlowerDef&, const AuthoredValue&, std::string&);
    } parts[] = {
        {"petalA",
         [](FlowerDef& d, const AuthoredValue& m, std::string& e) { return ReadPetal(d.petalShapeA, m, e); }},
        {"petalB",
         [](FlowerDef& d, const AuthoredValue& m, std::string& e) { return ReadPetal(d.petalShapeB, m, e); }},
        {"economy",
         [](FlowerDef& d, const AuthoredValue& m, std::string& e) { return ReadEconomy(d.economy, m, e); }},
        {"economyBigger", [](FlowerDef& d, const AuthoredValue& m,
                             std::string& e) { return ReadEconomy(d.economyBigger, m, e); }},
    };
    for (const Part& p : parts) {
        const AuthoredValue m = v.member(p.key);
        if (!m.valid()) continue;
        // Puts the part's name in front, giving for example "economy: totalHoney must not be
        // negative".
        if (!p.read(def, m, error)) return error = std::string(p.key) + ": " + error, false;
    }
    return true;
}

const FlowerDef& FlowersManager::Def(int flowerType) const {
    return flowerType == 2 ? bigFlower : flowerType == 1 ? middleFlower : smallFlower;
}

void FlowersManager::Init() {
    // The balance has to be applied before Setup, which computes the timings from these base times
    // and multipliers.
    if (const std::optional<WorldBalance>& balance = GameContext::Get().worldBalance) {
        const WorldBalance& b = *balance;
        b.ApplyFlowerBaseTimes(baseEatTime, baseHexInterval, baseReviveTime);
        b.ApplyFlowerType(0, smallFlower.economy, smallFlower.economyBigger);
        b.ApplyFlowerType(1, middleFlower.economy, middleFlower.economyBigger);
        b.ApplyFlowerType(2, bigFlower.economy, bigFlower.economyBigger);
    }
    // A material set beforehand is kept; the three types share the one object.
    if (!flowersMaterial) {
        flowersMaterial = std::make_shared<Material>();
        flowersMaterial->name = "Flowers";
        flowersMaterial->SetShader("lit");
        flowersMaterial->SetFloat("_Cull", 0.0f);
    }
    for (FlowerDef* d : {&smallFlower, &middleFlower, &bigFlower})
        d->Setup(flowersMaterial, baseEatTime, baseHexInterval, baseReviveTime);
    Flower::RestartStaleInterstitialCount();
    // Set last, because Flower::Init copies a definition only once this is true and otherwise
    // falls back to the built-in flower.
    initialized_ = true;
}

void FlowersManager::LateFrameUpdate() {
    const float dt = Time::deltaTime();
    for (FlowerDef* d : {&smallFlower, &middleFlower, &bigFlower}) {
        // Before Init has run there may be no mesh set to update.
        if (!d->meshSet) continue;
        d->meshSet->rendererA->Update(dt);
        d->meshSet->rendererB->Update(dt);
    }
}

}  // namespace zumbra::game
