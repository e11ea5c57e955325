// A world keeps its state in the game context its GameManager owns: once torn down nothing of it
// is reachable, and the next world starts from what it loads, not from what the last one left.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/storage/SettingsStore.h"
#include "game/bee/Bee.h"
#include "game/bee/TouchJoystick.h"
#include "game/camera/CameraManager.h"
#include "game/camera/WaterScaler.h"
#include "game/core/BgrUpdateManager.h"
#include "game/core/GameAudioSource.h"
#include "game/core/GameContext.h"
#include "game/core/GameServices.h"
#include "game/core/GameSettings.h"
#include "game/core/PlayerData.h"
#include "game/core/VisibilityManager.h"
#include "game/core/WorldSettings.h"
#include "game/currency/BeeCurrencyVault.h"
#include "game/currency/CurrencyVault.h"
#include "game/flowers/Flower.h"
#include "game/flowers/FlowerParticles.h"
#include "game/flowers/FlowersManager.h"
#include "game/honey/HexManager.h"
#include "game/main/GameManager.h"
#include "game/ui/GameOverlay.h"
#include "game/ui/TutorialManager.h"
#include "game/ui/UIManager.h"
#include "game/world/HelperBeesManager.h"
#include "game/world/Inventory.h"
#include "game/world/Island.h"
#include "support/GameFixture.h"
#include "support/RecordingServices.h"

namespace zumbra::game {
namespace {

using testing::GameFixture;

// A snapshot: the flag is copied when the list is built, so Instances has to be called again after
// each change of world.
struct Reach {
    const char* what;
    bool reachable;
};

// Everything the game reaches through `instance`.
std::vector<Reach> Instances() {
    // Each instance is only tested for being set and not used, so the list can also be built when
    // no world is alive. The last two entries are interfaces through which other code reaches the
    // bee.
    return {{"GameManager", bool(GameManager::instance)},
            {"Bee", bool(Bee::instance)},
            {"TouchJoystick", bool(TouchJoystick::instance)},
            {"HexManager", bool(HexManager::instance)},
            {"FlowersManager", bool(FlowersManager::instance)},
            {"FlowerParticles", bool(FlowerParticles::instance)},
            {"CameraManager", bool(CameraManager::instance)},
            {"WaterScaler", bool(WaterScaler::instance)},
            {"PlayerData", bool(PlayerData::instance)},
            {"WorldSettings", bool(WorldSettings::instance)},
            {"BgrUpdateManager", bool(BgrUpdateManager::instance)},
            {"VisibilityManager", bool(VisibilityManager::instance)},
            {"Inventory", bool(Inventory::instance)},
            {"HelperBeesManager", bool(HelperBeesManager::instance)},
            {"UIManager", bool(UIManager::instance)},
            {"TutorialManager", bool(TutorialManager::instance)},
            {"GameOverlay", bool(GameOverlay::instance)},
            {"RestoreFlowersButton", bool(RestoreFlowersButton::instance)},
            {"the bee as currency carrier", bool(ICurrencyCarrier::instance)},
            {"the bee as honey collector", bool(IHoneyCollector::instance)}};
}

// Needs a live GameManager. The name is that of the island's outer object, and nullptr means there
// is no such island.
Island* IslandAt(const char* name) {
    for (Island* i : GameManager::instance->islands)
        if (i->outer().name() == name) return i;
    return nullptr;
}

TEST(WorldTeardown, ASecondWorldSeesNothingOfTheFirst) {
    // Held by pointer so that the first world can be destroyed in the middle of the test, before
    // the second one is built.
    auto first = std::make_unique<GameFixture>(app::SessionOptions{}, "BeeWorld");
    ASSERT_TRUE(first->Start()) << first->lastError;
    for (const Reach& r : Instances()) EXPECT_TRUE(r.reachable) << r.what << " in the first world";
    // The test keeps its own share of the recorder, so its counters can still be read after the
    // first world has let go of it.
    auto services = std::make_shared<testing::RecordingServices>();
    GameContext::Get().SetServices(services);

    // Marks the first world leaves: hexes in the air, a sound inside its repeat time-out, a half
    // eaten land offer, honey in the wallet, a risen island's rate-us check.
    Bee* bee = Bee::instance;
    ASSERT_TRUE(HexManager::instance->Add(3, bee->object().position() + glm::vec3(0, 0, 30), 1, nullptr));
    const auto clip = GameSettings::Get().Honey;
    // The time-out of 600 s is far longer than the 2 s this world still runs. If the table of
    // time-outs outlived the world, the same name would be refused in the second one.
    ASSERT_NE(GameAudioSource::NewAudioSource(nullptr, "Mark", 0, 0, 1, clip, false, true, true, 600.0),
              nullptr);
    RestoreFlowersButton::instance->SetVisibility(0.25f);
    bee->vault->honey.realValue = 40;  // no change hook: nothing is stored
    Island* land = IslandAt("Island_1_0");
    ASSERT_NE(land, nullptr);
    land->UlockedByVideo();
    first->session->Frames(120);  // risen, and half a second later the rate-us check
    EXPECT_TRUE(land->ready);
    EXPECT_EQ(services->rateUsChecks, 1);
    // Taken as a number before the world goes. The second world loads the same content, so it must
    // end up with as many vaults.
    const std::size_t vaults = CurrencyVault::All().size();
    EXPECT_GT(vaults, 3u) << "the bee's three and the islands'";
    // Destroys the whole first world. The pointers bee and land are dangling from here on and must
    // not be used again.
    first.reset();

    EXPECT_EQ(GameContext::Current(), nullptr);
    for (const Reach& r : Instances()) EXPECT_FALSE(r.reachable) << r.what << " after the world is gone";
    // Vaults are listed globally, so an entry left behind would point into the destroyed world.
    EXPECT_TRUE(CurrencyVault::All().empty());

    GameFixture second({}, "BeeWorld");
    ASSERT_TRUE(second.Start()) << second.lastError;
    for (const Reach& r : Instances()) EXPECT_TRUE(r.reachable) << r.what << " in the second world";
    Scene& scene = second.session->engine().scene();
    // A set instance alone would not prove whose it is. Comparing the scene's address shows that
    // the object belongs to the second world.
    EXPECT_EQ(&Bee::instance->scene(), &scene);
    EXPECT_EQ(&FlowersManager::instance->scene(), &scene);
    EXPECT_EQ(HexManager::instance->GetHexesCount(), 0);
    EXPECT_EQ(Bee::instance->Carried(Currency::Honey), 0);
    // Back at 1, not at the 0.25 the first world left behind.
    EXPECT_FLOAT_EQ(RestoreFlowersButton::instance->lastVisibility, 1.0f);
    EXPECT_NE(GameAudioSource::NewAudioSource(nullptr, "Mark", 0, 0, 1, clip, false, true, true, 600.0),
              nullptr)
        << "the time-outs are the world's";
    EXPECT_EQ(CurrencyVault::All().size(), vaults);
    // Vaults without an owner placement have no scene to compare and pass.
    for (const CurrencyVault* v : CurrencyVault::All())
        EXPECT_TRUE(!v->ownerPlacement || &v->ownerPlacement->scene() == &scene) << v->ownerName;

    // The services are the second world's own: the first world's recorder hears nothing more.
    auto* defaults = dynamic_cast<DefaultGameServices*>(&GameContext::Get().services());
    ASSERT_NE(defaults, nullptr);
    // With the counter stored at 3, finishing a single flower is enough to request an
    // interstitial.
    second.session->store().SetInt("InterstitialFlowerCounter", 3);
    Flower* flower = GameManager::instance->flowers.front();
    ASSERT_TRUE(flower->StartEating(true));
    // The limit of 600 frames ends the loop if the flower is never used up; the check after it
    // then fails instead of the test hanging.
    for (int i = 0; i < 600 && flower->isReady(); ++i) {
        flower->Eat(true, false, 5.0f);
        second.session->Frame();
    }
    EXPECT_FALSE(flower->isReady());
    EXPECT_EQ(defaults->interstitialRequests, 1);
    EXPECT_EQ(defaults->lastPlacement, "DefaultInterstitial");
    EXPECT_EQ(services->interstitials, 0);
    // Still the one check made by the first world.
    EXPECT_EQ(services->rateUsChecks, 1);
}

}  // namespace
}  // namespace zumbra::game
