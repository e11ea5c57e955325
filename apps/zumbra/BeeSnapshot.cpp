/*
 * Turns the bees of the running world into JSON, for the sim snapshot and the balance report. It
 * reads the game through the static instances of HelperBeesManager and GameManager, so what comes
 * out depends on which of them exist at the moment of the call. The snapshot part adds its keys to
 * an object the caller owns, while the intervals part builds an object of its own.
 */
#include "apps/zumbra/BeeSnapshot.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "game/core/WorldBalance.h"
#include "game/currency/FactoryVault.h"
#include "game/main/GameManager.h"
#include "game/world/HelperBeesManager.h"
#include "game/world/SwarmHive.h"

namespace zumbra::app {

using nlohmann::json;
using namespace zumbra::game;

namespace {
// Rounds to four decimals, so a float widened to double reads cleanly: 0.2f would print as
// 0.200000003, and here becomes 2000 / 10000 = 0.2.
double R(double v) { return std::round(v * 10000.0) / 10000.0; }
}  // namespace

void AddBeeSnapshot(json& s) {
    if (HelperBeesManager* m = HelperBeesManager::instance) {
        json ages = json::array(), states = json::array();
        for (int i = 0; i < m->count; ++i) {
            // An empty slot is written as null rather than skipped, so entry i of both arrays
            // stands for the same bee.
            const HelperBee* b = m->bee(i);
            ages.push_back(b ? json(R(b->GetAge())) : json(nullptr));
            states.push_back(b ? json(HelperBee::StateName(b->state)) : json(nullptr));
        }
        const AddBeeButton& button = m->addBeeButton;
        s["helperBees"] = {{"count", m->count},
                           {"ages", ages},
                           {"states", states},
                           {"tokens", m->minionBeesToUse},
                           {"symbols", m->symbolsAlive()},
                           {"button", {{"shown", button.shown},
                                       {"label", button.label},
                                       {"plus", button.plusShown},
                                       {"video", button.videoShown}}}};
    }
    // Without a game manager "swarmHives" is left out altogether, while a world with no swarm
    // sites gives an empty array.
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    json hives = json::array();
    for (InteractiveObject* o : gm->interactiveObjects) {
        auto* site = dynamic_cast<BuildSwarm*>(o);
        if (!site || !site->alive()) continue;
        json h = {{"name", site->object().name()},
                  {"itemId", site->itemId},
                  {"site", site->stateName()},
                  {"paid", site->paidAmount()},
                  {"price", site->price()}};
        // A site with no hive keeps just the five keys above, so a reader must expect the ones
        // below to be absent.
        if (SwarmHive* hive = site->hive()) {
            json bees = json::array();
            for (const auto& r : hive->beeList)
                if (const SwarmBee* b = r.get()) bees.push_back(SwarmBee::StateName(b->state));
            h["level"] = hive->level;
            // Counts empty slots too, which "beeStates" leaves out, so the array can be shorter
            // than this number.
            h["bees"] = int(hive->beeList.size());
            h["beeStates"] = bees;
            h["waitingDiamonds"] = hive->waitingDiamonds();
            h["shownDiamonds"] = hive->vault ? hive->vault->labelValue : 0;
            h["flowers"] = int(hive->flowerList.size());
            h["freeFlowers"] = int(hive->freeFlowerList.size());
            h["working"] = !hive->dontUpdate;
        }
        hives.push_back(std::move(h));
    }
    s["swarmHives"] = hives;
}

json HelperBeeIntervalsJson() {
    const HelperBeesManager::Intervals i = HelperBeesManager::ReadIntervals();
    json out = {{"timeInterval", i.timeInterval},
                {"flowerIntervalMin", i.flowerIntervalMin},
                {"flowerIntervalMax", i.flowerIntervalMax},
                {"flowerIntervalAfterTime", i.flowerIntervalAfterTime},
                {"firstFlowerInterval", i.firstFlowerInterval},
                {"minMaxSwapped", i.swapped}};
    // What a helper bee gets from the world's record (300 s and 0.2 without one).
    float eating = 0.2f, duration = 300.0f;
    if (GameManager* gm = GameManager::instance)
        if (gm->worldBalance) gm->worldBalance->ApplyHelperBee(eating, duration);
    out["duration"] = R(duration);
    out["eatingMultiplier"] = R(eating);
    return out;
}

}  // namespace zumbra::app
