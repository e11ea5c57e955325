/*
 * Runs whole worlds through GameFixture and checks what GameManager, the camera, the sounds and
 * WorldSettings do with them. A test first starts the fixture, because the managers are reached
 * through their static instances, and then moves time on with session frames, 60 to the second.
 * Results are read from the live objects or from the session's settings store. Values that choose
 * the world, such as LevelId, have to be stored before Start; changes of world show up only after
 * further frames.
 */
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/storage/SettingsStore.h"
#include "game/bee/Bee.h"
#include "game/currency/BeeCurrencyVault.h"
#include "game/camera/CameraManager.h"
#include "game/core/GameAudioSource.h"
#include "game/main/GameManager.h"
#include "game/core/GameSettings.h"
#include "game/core/PlayerData.h"
#include "game/core/VisibilityManager.h"
#include "game/core/WorldSettings.h"
#include "game/ui/UIManager.h"
#include "game/world/Bridge.h"
#include "game/world/Island.h"
#include "support/GameFixture.h"

using namespace zumbra;
using namespace zumbra::game;
using zumbra::testing::GameFixture;

namespace {

// The Island behaviour sits on a child object, so the search compares the name of its parent.
// Islands without a parent are passed over, and nullptr means that no name matched.
Island* IslandNamed(const std::string& outer) {
    for (Island* i : GameManager::instance->islands)
        if (i->object().parent() && i->object().parent()->name() == outer) return i;
    return nullptr;
}

// The counts and prices belong to the fixture world. The start covers balance data, the bee's
// first island and the music, so they can be checked before any frame is run.
TEST(GameManager, StartsTheWorldInItsFixedOrder) {
    GameFixture f;
    ASSERT_TRUE(f.Start()) << f.lastError;
    GameManager* gm = GameManager::instance;
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->worldId, 2);
    EXPECT_EQ(gm->islands.size(), 6u);
    EXPECT_EQ(gm->bridges.size(), 1u);
    EXPECT_EQ(gm->exits.size(), 1u);
    EXPECT_EQ(gm->flowers.size(), 2u);
    ASSERT_TRUE(gm->worldBalance.has_value()) << "world 2 has a built-in record";
    // Bridge 2 of world 2's default record costs 20 at level 1, replacing the authored 7 / 3.
    EXPECT_EQ(gm->bridges[0]->price, 20);
    EXPECT_EQ(gm->bridges[0]->levelToUnlock, 1);
    EXPECT_EQ(gm->exits[0]->exitPrice, 500);
    ASSERT_NE(Bee::instance->currentIsland, nullptr);
    EXPECT_EQ(Bee::instance->currentIsland, IslandNamed("Start"));
    EXPECT_TRUE(gm->musicClip);
    EXPECT_TRUE(gm->musicClip->isPlaying());
    // The ambient sound starts at 0.3 of the audio volume; after the sound switch has been turned
    // off and on it plays at 0.5.
    EXPECT_FLOAT_EQ(gm->ambientClip->volume, GameSettings::Get().audioVolume * 0.3f);

    // Island connection: edge neighbours only; "Corner" touches "Start" only at a corner.
    Island* start = IslandNamed("Start");
    // Looks in one direction only: whether b is in a's list.
    auto connected = [&](Island* a, Island* b) {
        return std::find(a->connectedIslands.begin(), a->connectedIslands.end(), b) != a->connectedIslands.end();
    };
    EXPECT_TRUE(connected(start, IslandNamed("Honey")));
    EXPECT_FALSE(connected(start, IslandNamed("Corner")));
    EXPECT_TRUE(connected(IslandNamed("Honey"), IslandNamed("Corner")));

    // The visibility volume shows the islands under the camera and hides one behind it.
    f.session->Frames(2);
    // The list is taken by reference after two frames have run. A hidden island is both missing
    // from it and inactive in the hierarchy.
    auto& visible = VisibilityManager::instance->visibleIslands;
    EXPECT_NE(std::find(visible.begin(), visible.end(), start), visible.end());
    EXPECT_TRUE(start->object().activeInHierarchy());
    EXPECT_FALSE(IslandNamed("Far")->object().activeInHierarchy());
    EXPECT_EQ(std::find(visible.begin(), visible.end(), IslandNamed("Far")), visible.end());
}

TEST(GameManager, RestoreFlowersButtonIsToldOneBelowSixFlowers) {
    GameFixture f;
    ASSERT_TRUE(f.Start()) << f.lastError;
    IslandNamed("Start")->connectedToLand = true;
    // The fixture world has two flowers, too few for the eaten share to count, so the button is
    // still told 1.
    IslandNamed("Start")->eattenFlowersCount = 1;
    f.session->Frames(2);
    EXPECT_FLOAT_EQ(RestoreFlowersButton::instance->lastVisibility, 1.0f);
    // Eight flowers are enough for the real share: with 2 eaten, (8 - 2) / 8 = 0.75 is left.
    IslandNamed("Start")->totalFlowersCount = 8;
    IslandNamed("Start")->eattenFlowersCount = 2;
    f.session->Frame();
    EXPECT_FLOAT_EQ(RestoreFlowersButton::instance->lastVisibility, 0.75f);
}

TEST(GameManager, ExitTourFliesThereWaitsAndComesBack) {
    GameFixture f;
    ASSERT_TRUE(f.Start()) << f.lastError;
    GameManager* gm = GameManager::instance;
    CameraManager* cm = CameraManager::instance;
    int finished = 0;
    // The camera leaves the bee and blocks the controls at once, before a frame is run.
    gm->ShowExit([&] { ++finished; });
    EXPECT_FALSE(cm->followBee);
    EXPECT_TRUE(cm->ControlsBlocked());
    // 60 units each way at 30 units/s and a 1 s pause at the exit: about 5 s.
    f.session->Frames(int(4.8f * 60));
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(cm->followBee);
    // The two checks bracket the end of the tour: at 4.8 s it is still flying, at 5.2 s the
    // callback has run exactly once and the camera is back on the bee.
    f.session->Frames(int(0.4f * 60));
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(cm->followBee);

    // A second tour asked for while one runs waits its turn instead of replacing it.
    int first = 0, second = 0;
    gm->ShowExit([&] { ++first; });
    // Reading first inside the callback proves the order: second becomes 2 only if the first tour
    // has already finished, otherwise it would be 1.
    gm->ShowExit([&] { second = first + 1; });
    // Two tours of about 5 s need 10 s, so 12 s leave some room.
    f.session->Frames(12 * 60);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_TRUE(cm->followBee);
}

TEST(GameManager, NoExitsOrNoBridgeOfTheLevelMeansNoTour) {
    GameFixture f;
    ASSERT_TRUE(f.Start()) << f.lastError;
    GameManager* gm = GameManager::instance;
    // Without exits ShowExit starts nothing and drops the callback too, so code that waits for it
    // would wait in vain. Level 7 opens no bridge, so it leaves the camera alone as well.
    gm->exits.clear();
    bool called = false;
    gm->ShowExit([&] { called = true; });
    gm->NotifyBridgesAboutLevelChange(7);
    f.session->Frames(60);
    EXPECT_TRUE(CameraManager::instance->followBee);
    EXPECT_FALSE(called);

    gm->NotifyBridgesAboutLevelChange(1);  // the locked bridge opens at level 1
    EXPECT_FALSE(CameraManager::instance->followBee);
}

TEST(GameManager, SoundSwitchSilencesAndRestoresMusicAndAmbient) {
    GameFixture f;
    ASSERT_TRUE(f.Start()) << f.lastError;
    GameManager* gm = GameManager::instance;
    const float v = GameSettings::Get().audioVolume;
    // The switch is a stored setting that is picked up in the next frame, so one frame lies
    // between the change and the checks.
    f.session->store().SetInt("Sound", 0);
    f.session->Frame();
    EXPECT_FALSE(gm->canPlaySounds);
    EXPECT_EQ(gm->musicClip->volume, 0.0f);
    EXPECT_EQ(gm->ambientClip->volume, 0.0f);
    f.session->store().SetInt("Sound", 1);
    f.session->Frame();
    EXPECT_FLOAT_EQ(gm->musicClip->volume, v);
    EXPECT_FLOAT_EQ(gm->ambientClip->volume, v * 0.5f);
}

TEST(GameManager, SoundsWithinTheirTimeoutAreSkippedPerName) {
    GameFixture f;
    ASSERT_TRUE(f.Start()) << f.lastError;
    auto clip = GameSettings::Get().Honey;
    // The last argument is the time-out in seconds, counted per name: a second Ping at once gives
    // nullptr, while Pong has a time-out of its own.
    EXPECT_NE(GameAudioSource::NewAudioSource(nullptr, "Ping", 0, 0, 1, clip, false, true, true, 0.5), nullptr);
    EXPECT_EQ(GameAudioSource::NewAudioSource(nullptr, "Ping", 0, 0, 1, clip, false, true, true, 0.5), nullptr);
    EXPECT_NE(GameAudioSource::NewAudioSource(nullptr, "Pong", 0, 0, 1, clip, false, true, true, 0.5), nullptr);
    // 40 frames are about 0.67 s, longer than the 0.5 s time-out.
    f.session->Frames(40);
    EXPECT_NE(GameAudioSource::NewAudioSource(nullptr, "Ping", 0, 0, 1, clip, false, true, true, 0.5), nullptr);

    // With an owner the player is parented under the owner's "All Audio Sources".
    SceneObject* owner = &Bee::instance->object();
    AudioSource* src = GameAudioSource::NewAudioSource(owner, "Buzz", 1, 10, 1, clip, false, true, false, 0);
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->object().parent()->name(), "All Audio Sources");
    EXPECT_EQ(src->object().parent()->parent(), owner);
    EXPECT_FLOAT_EQ(src->spatialBlend, 1.0f);
}

TEST(GameManager, BackgroundSavesCarriedCurrenciesAndResumeSavesNothing) {
    GameFixture f;
    ASSERT_TRUE(f.Start()) << f.lastError;
    Bee::instance->vault->honey.realValue = 5;  // no change hook: only a save stores it
    f.session->engine().NotifyPause();
    EXPECT_EQ(f.session->store().GetInt("Honey"), 5);
    // The default of -1 tells a stored 0 from a key that was not written, so this proves that the
    // pause saved the helper count too.
    EXPECT_EQ(f.session->store().GetInt("HelperBeeCount", -1), 0);
    Bee::instance->vault->honey.realValue = 9;  // no change hook: only a save stores it
    f.session->engine().NotifyResume();
    // Still the 5 from the pause: the 9 lives only in memory, because resuming does not save.
    EXPECT_EQ(f.session->store().GetInt("Honey"), 5);
}

// The ids run from 0 to 3, so -3 becomes 0 and 9 becomes 3, the ends of the list.
TEST(WorldSettings, StoredLevelIdOutsideTheListIsClamped) {
    struct Case {
        int stored;
        const char* scene;
    } cases[] = {{-3, "World_C"}, {0, "World_C"}, {2, "World_A"}, {3, "World_B"}, {9, "World_B"}};
    for (const auto& c : cases) EXPECT_EQ(WorldSettings::WorldName(c.stored), c.scene) << c.stored;
}

TEST(WorldSettings, LeavingAWorldAdvancesLevelIdDeletesPerWorldKeysAndLoadsTheNext) {
    auto f = GameFixture::Shipped();
    // Start reads this to pick the scene, so it has to be stored first.
    f.session->store().SetInt("LevelId", 0);
    ASSERT_TRUE(f.Start()) << f.lastError;
    EXPECT_EQ(f.session->engine().scene().name(), "World_C");
    auto& store = f.session->store();
    store.SetInt("Honey", 4);
    store.SetFloat("MoneyFloat", 3);
    // The level belongs to the player and not to a world, so it must survive the deletion that
    // takes Honey and MoneyFloat.
    store.SetInt("Level", 2);
    WorldSettings::instance->OnNewWorldUnlocked();
    EXPECT_EQ(store.GetInt("LevelId"), 1);
    EXPECT_FALSE(store.HasKey("Honey"));
    EXPECT_FALSE(store.HasKey("MoneyFloat"));
    EXPECT_EQ(store.GetInt("Level"), 2);
    // Quitting now must not bring the old world's carried currencies back.
    Bee::instance->vault->honey.realValue = 4;  // no change hook: only a save stores it
    GameManager::instance->SaveData();
    EXPECT_FALSE(store.HasKey("Honey"));
    WorldSettings::instance->GoToNewWorld();  // harmless after the unlock: the same LevelId
    // The new world is loaded while these frames run. The old managers are gone after that, so the
    // checks below fetch each instance again.
    f.session->Frames(3);
    EXPECT_EQ(f.session->engine().scene().name(), "World_D");
    EXPECT_EQ(store.GetInt("LevelId"), 1);
    EXPECT_EQ(GameManager::instance->worldId, 3);
    EXPECT_EQ(PlayerData::instance->level, 3) << "world 3 lifts level 2 to 3";
}

// With LevelId at the end of the list, unlocking and leaving both change nothing: the id stays 3
// and the honey is not deleted, since there is no next world to clear it for.
TEST(WorldSettings, TheLastWorldStays) {
    app::SessionOptions o;
    auto f = GameFixture::Shipped(o);
    f.session->store().SetInt("LevelId", 3);
    ASSERT_TRUE(f.Start()) << f.lastError;
    EXPECT_EQ(f.session->engine().scene().name(), "World_B");
    f.session->store().SetInt("Honey", 4);
    WorldSettings::instance->OnNewWorldUnlocked();
    WorldSettings::instance->GoToNewWorld();
    f.session->Frames(3);
    EXPECT_EQ(f.session->store().GetInt("LevelId"), 3);
    EXPECT_EQ(f.session->store().GetInt("Honey"), 4);
    EXPECT_EQ(f.session->engine().scene().name(), "World_B");
}

}  // namespace
