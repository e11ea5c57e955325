// The screens of a running world: the upgrade panels' price and video faces and what buying does,
// the settings switches, popup animation and owners, the heads-up display's counters, level bar and
// slide, and the honey haptics. Headless fixture worlds: the UI manager builds the same screens
// there as in the window.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/device/Haptics.h"
#include "engine/device/SystemBrowser.h"
#include "engine/input/Input.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectFrame.h"
#include "game/bee/Bee.h"
#include "game/core/BalanceManager.h"
#include "game/core/GameContext.h"
#include "game/core/PlayerData.h"
#include "game/core/StoredKeys.h"
#include "game/currency/BeeCurrencyVault.h"
#include "game/ui/LevelProgressBar.h"
#include "game/ui/PanelButton.h"
#include "game/ui/SettingsOverlay.h"
#include "game/ui/UICounter.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIPopup.h"
#include "game/ui/UpgradePanels.h"
#include "game/ui/Vibrations.h"
#include "game/main/GameManager.h"
#include "engine/audio/Audio.h"
#include "game/core/IGameScreens.h"
#include "game/world/ConstructionSite.h"
#include "game/world/InteractiveObject.h"
#include "game/world/Island.h"
#include "support/GameFixture.h"
#include "support/RecordingServices.h"

namespace zumbra::game {
namespace {

using testing::GameFixture;

// A started game world for one test, with recorded services and shortcuts to the screens. Each
// test asserts started first: when the start fails, the constructor returns early, services stays
// null and the accessors would dereference instances that may not exist.
class ScreensWorld {
public:
    // Stored values go in before Start, so the world starts from them as from an earlier run. The
    // screen size and the services come after it, followed by two frames before a test looks at
    // anything.
    explicit ScreensWorld(const char* world = "Fixture", bool shipped = false,
                          std::vector<std::pair<std::string, int>> prefs = {})
        : f(shipped ? GameFixture::Shipped({}, world) : GameFixture({}, world)) {
        f.session->store().SetString(keys::kBuildVersion, "0.15");  // a save of this build
        for (auto& [k, v] : prefs) f.session->store().SetInt(k, v);
        started = f.Start();
        if (!started) return;
        engine().SetScreenSize(720, 1280);
        services = std::make_shared<testing::RecordingServices>();
        GameContext::Get().SetServices(services);
        // The haptics are shared by the process, so pulses from an earlier test or from the start
        // are dropped and the tests count from zero.
        Haptics::Get().Clear();
        Frames(2);
    }
    Engine& engine() { return f.session->engine(); }
    void Frames(int n) { f.session->Frames(n); }
    // Rounds up to whole frames: at 60 frames a second 0.18 s becomes 11 frames, 0.183 s. A wait
    // may thus last up to a frame longer than asked.
    void Seconds(float s) { Frames(int(std::ceil(s / f.session->dt()))); }
    UIManager& ui() { return *UIManager::instance; }
    CurrencyVault& money() { return Bee::instance->vault->money; }
    BeeUpgradePanel& beePanel() { return *ui().beeUpgradeScreen->beePanel; }
    MagnetUpgradePanel& magnetPanel() { return *ui().beeUpgradeScreen->magnetPanel; }
    // Writes both amounts straight into the vault, past Add, so an open panel may still show its
    // old face; a test then calls ForceCashUpdate or shows the screen again.
    void SetMoney(int stored, int shown) {
        money().realValue = stored;
        money().labelValue = shown;
    }
    bool Shown(const std::string& cls) {
        for (auto& s : ui().Shown())
            if (s == cls) return true;
        return false;
    }
    // Taps a named button the way a finger does: down and up on its frame, seen next frame.
    bool Tap(const std::string& name) {
        // Empty while no such button can be tapped, for example while its display is slid out and
        // switched off; Tap then returns false and queues nothing.
        const auto p = Canvas::TapPoint(engine(), name);
        if (!p) return false;
        engine().input().QueuePointer({0, PointerPhase::Down, *p});
        engine().input().QueuePointer({0, PointerPhase::Up, *p});
        Frames(1);
        return true;
    }

    GameFixture f;
    bool started = false;
    std::shared_ptr<testing::RecordingServices> services;
};

TEST(Screens, TheBuyButtonShowsCashFromExactlyThePriceAndAVideoOfferBelowIt) {
    ScreensWorld w;
    ASSERT_TRUE(w.started) << w.f.lastError;
    // The price functions take the current level, so 0 gives the price of the first upgrade.
    const int price = BalanceManager::CalculateHoneyCollectionUpgradePrice(0);
    struct Case {
        const char* what;
        int money;
        bool cash;
    } cases[] = {{"exactly the price", price, true}, {"one less", price - 1, false}, {"plenty", price * 10, true},
                 {"none", 0, false}};
    // The screen stays open from case to case, so showing it again has to bring the face up to
    // date, from cash to video and back.
    for (const Case& c : cases) {
        w.SetMoney(c.money, c.money);
        w.ui().ShowBeeUpgradeScreen(nullptr);
        w.Frames(1);
        EXPECT_EQ(w.beePanel().cashShown(), c.cash) << c.what;
        const SceneObject* cashFace = w.beePanel().panelButton->buttonCash.get();
        const SceneObject* videoFace = w.beePanel().panelButton->buttonVideo.get();
        ASSERT_TRUE(cashFace && videoFace);
        EXPECT_EQ(cashFace->activeSelf(), c.cash) << c.what;
        EXPECT_EQ(videoFace->activeSelf(), !c.cash) << c.what;
        // The pressed face is the visible one.
        EXPECT_EQ(w.beePanel().button->target(), (c.cash ? cashFace : videoFace)->Get<Graphic>()) << c.what;
    }
    EXPECT_EQ(w.beePanel().panelButton->price(), std::to_string(price) + "<sprite index=2>");
}

TEST(Screens, BuyingWithTooLittleMoneyStartsTheVideoFlowInsteadOfPaying) {
    ScreensWorld w;
    ASSERT_TRUE(w.started) << w.f.lastError;
    const int price = BalanceManager::CalculateHoneyCollectionUpgradePrice(0);
    w.SetMoney(price - 1, price - 1);
    w.ui().ShowBeeUpgradeScreen(nullptr);
    // Lets the screen finish opening, a third of a second for a popup, before a finger aims at its
    // button.
    w.Seconds(0.5f);
    ASSERT_TRUE(w.Tap("BuyBeeButton"));
    // The recorder counts requests, not watched videos: none is available here, yet the count is
    // 1.
    EXPECT_EQ(w.services->videos, 1);
    EXPECT_EQ(w.services->lastPlacement, "BEE_UPGRADE");
    EXPECT_EQ(w.money().realValue, price - 1) << "nothing paid";
    EXPECT_EQ(Prefs::Get().GetInt(keys::kHoneyCollectionLevel, 0), 0);
    EXPECT_EQ(w.services->interstitials, 0);
    w.Seconds(0.5f);
    EXPECT_TRUE(w.Shown("NoVideoPopup")) << "no video: the no-video popup says so";
    ASSERT_TRUE(w.Tap("OkButton"));
    w.Seconds(0.5f);
    EXPECT_FALSE(w.Shown("NoVideoPopup"));
}

// The vault holds two amounts, the stored one and the one counted up or down on screen. The face
// goes by the shown one and so agrees with the number the player sees; paying goes by the stored
// one, so a purchase cannot spend money that is not there.
TEST(Screens, DuringAMoneyTransferTheFaceFollowsTheShownMoneyAndBuyingTheStoredMoney) {
    ScreensWorld w;
    ASSERT_TRUE(w.started) << w.f.lastError;
    const int price = BalanceManager::CalculateHoneyCollectionUpgradePrice(0);
    w.ui().ShowBeeUpgradeScreen(nullptr);
    w.Seconds(0.5f);
    // Money still counting up on screen: the video face shows, but the stored money pays.
    w.SetMoney(price + 5, price - 3);
    // No frame runs between SetMoney and the purchase, so the shown amount cannot move towards the
    // stored one in between.
    w.ui().ForceCashUpdate();
    EXPECT_FALSE(w.beePanel().cashShown());
    w.beePanel().BuyBeeLevel();
    EXPECT_EQ(w.services->videos, 0);
    EXPECT_EQ(w.money().realValue, 5);
    EXPECT_EQ(w.beePanel().level(), 1);
    EXPECT_EQ(w.services->interstitials, 1) << "a paid level asks for the default interstitial";
    // Money counting down on screen: the cash face shows, but the stored money is short.
    const int next = w.beePanel().price();
    w.SetMoney(next - 1, next + 50);
    w.ui().ForceCashUpdate();
    EXPECT_TRUE(w.beePanel().cashShown());
    w.beePanel().BuyBeeLevel();
    EXPECT_EQ(w.services->videos, 1);
    // The video was asked for but none is available, so the level stays at 1 and no money goes.
    EXPECT_EQ(w.beePanel().level(), 1);
    EXPECT_EQ(w.money().realValue, next - 1);
}

TEST(Screens, ABoughtBeeLevelRaisesTheStoredLevelAndTheEatingSpeedAndTheMagnetItsRange) {
    ScreensWorld w;
    ASSERT_TRUE(w.started) << w.f.lastError;
    const float speed = PlayerData::instance->honeyCollectionSpeed;
    const float range = PlayerData::instance->bonusCollectRange;
    w.SetMoney(1000, 1000);
    w.ui().ShowBeeUpgradeScreen(nullptr);
    w.Seconds(0.5f);
    w.beePanel().BuyBeeLevel();
    EXPECT_EQ(Prefs::Get().GetInt(keys::kHoneyCollectionLevel, 0), 1);
    EXPECT_GT(PlayerData::instance->honeyCollectionSpeed, speed);
    EXPECT_EQ(w.money().realValue, 1000 - BalanceManager::CalculateHoneyCollectionUpgradePrice(0));
    EXPECT_EQ(w.beePanel().price(), BalanceManager::CalculateHoneyCollectionUpgradePrice(1));
    // The stored level counts from 0 and the label from 1, so stored level 1 reads Level 2.
    EXPECT_EQ(w.beePanel().levelLabel->text, "Level 2");
    // Both panels pay from one vault, so the magnet's cost is measured from what the bee level
    // left.
    const int before = w.money().realValue;
    w.magnetPanel().BuyMagnetLevel();
    EXPECT_EQ(Prefs::Get().GetInt(keys::kMagnetLevel, 0), 1);
    EXPECT_GT(PlayerData::instance->bonusCollectRange, range);
    EXPECT_EQ(w.money().realValue, before - BalanceManager::CalculateMagnetUpgradePrice(0));
    // A screen opened again starts from the stored levels.
    w.ui().HideBeeUpgradeScreen(nullptr);
    w.Seconds(0.5f);
    w.ui().ShowBeeUpgradeScreen(nullptr);
    EXPECT_EQ(w.beePanel().level(), 1);
    EXPECT_EQ(w.magnetPanel().level(), 1);
}

TEST(Screens, ALevelBoughtByVideoTakesNoMoneyAndShowsTheNextLevelsPrice) {
    ScreensWorld w;
    ASSERT_TRUE(w.started) << w.f.lastError;
    // With a video available the reward comes within the BuyMagnetLevel call itself: the checks
    // after it run without another frame.
    w.services->videoAvailable = true;
    // Too little for the first magnet level, so buying has to take the video path.
    w.SetMoney(3, 3);
    w.ui().ShowBeeUpgradeScreen(nullptr);
    w.Seconds(0.5f);
    w.magnetPanel().BuyMagnetLevel();
    EXPECT_EQ(w.services->lastPlacement, "MAGNET_UPGRADE");
    EXPECT_EQ(w.money().realValue, 3);
    EXPECT_EQ(Prefs::Get().GetInt(keys::kMagnetLevel, 0), 1);
    EXPECT_EQ(w.magnetPanel().price(), BalanceManager::CalculateMagnetUpgradePrice(1));
    EXPECT_EQ(w.magnetPanel().panelButton->price(),
              std::to_string(BalanceManager::CalculateMagnetUpgradePrice(1)) + "<sprite index=2>");
    EXPECT_EQ(w.services->interstitials, 0) << "a video level asks for no interstitial";
}

TEST(Screens, TheHiveScreenShowsTheHivesLevelAndRunsItsActionForABoughtLevel) {
    ScreensWorld w;
    ASSERT_TRUE(w.started) << w.f.lastError;
    int actions = 0;
    w.SetMoney(1000, 1000);
    // The caller hands the hive screen its level and the action; the first argument is only an
    // address that names the owner. Unlike the bee panel, the label shows the level as given, 2 as
    // Level 2.
    w.ui().ShowHiveUpgradeScreen(&actions, 2, [&] { ++actions; });
    w.Seconds(0.5f);
    HiveUpgradeScreen& hive = *w.ui().hiveUpgradeScreen;
    EXPECT_TRUE(w.Shown("HiveUpgradeScreen"));
    EXPECT_EQ(hive.levelLabel->text, "Level 2");
    EXPECT_EQ(hive.price(), BalanceManager::CalculateSecondaryHiveUpgradePrice(2));
    hive.BuyHiveLevel();
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(hive.level(), 3);
    EXPECT_EQ(w.money().realValue, 1000 - BalanceManager::CalculateSecondaryHiveUpgradePrice(2));
    EXPECT_EQ(hive.price(), BalanceManager::CalculateSecondaryHiveUpgradePrice(3));
    EXPECT_EQ(hive.adVariant, "HIVE_UPGRADE");
}

TEST(Screens, WalkingIntoTheUpgradeBuildingOpensTheScreenWhereTapsBuyLevelsWithMoney) {
    // World_C with its upgrade building built (its site paid in an earlier run).
    ScreensWorld w("World_C", true, {{"upb2:2204", 10}});
    ASSERT_TRUE(w.started) << w.f.lastError;
    InteractiveObject* shop = nullptr;
    // A construction site is told from the other interactive objects by the cast, which gives null
    // for them, and its kind is compared as text through string_view. The finished building hangs
    // on the site.
    for (InteractiveObject* o : GameContext::Get().interactiveObjects)
        if (auto* site = dynamic_cast<ConstructionSite*>(o); site && std::string_view(site->buildingKind()) == "upgradeBuilding")
            shop = site->building.get();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(&GameContext::Get().screens(), static_cast<IGameScreens*>(&w.ui())) << "the rules reach these screens";
    Bee* bee = Bee::instance;
    const glm::vec3 at = shop->object().position();
    const IslandBase* island = shop->parentIsland;
    // The bee is set down 3 units from the building at its own height. Setting the position skips
    // the flight, so its island and speed are set by hand as well, and the zero stick keeps it in
    // place.
    bee->object().SetPosition({at.x, bee->object().position().y, at.z - 3});
    bee->currentIsland = const_cast<IslandBase*>(island);
    bee->speed = 0;
    w.engine().input().scriptedStick = glm::vec2(0.0f);
    w.Seconds(0.6f);
    ASSERT_TRUE(w.Shown("BeeUpgradeScreen"));
    const int first = BalanceManager::CalculateHoneyCollectionUpgradePrice(0);
    EXPECT_EQ(w.money().realValue, first) << "the first visit gives the first level's price";
    EXPECT_TRUE(w.beePanel().cashShown());
    ASSERT_TRUE(w.Tap("BuyBeeButton"));
    EXPECT_EQ(Prefs::Get().GetInt(keys::kHoneyCollectionLevel, 0), 1);
    EXPECT_EQ(w.money().realValue, 0);
    EXPECT_FALSE(w.beePanel().cashShown()) << "the next level costs more than is left";
    // Add, unlike writing the amounts directly, reaches the open panels: the face turns to cash
    // with no frame and no ForceCashUpdate in between.
    w.money().Add(BalanceManager::CalculateMagnetUpgradePrice(0));
    EXPECT_TRUE(w.magnetPanel().cashShown()) << "the face follows the money at once";
    ASSERT_TRUE(w.Tap("BuyMagnetButton")) << "the video face switched to cash";
    EXPECT_EQ(Prefs::Get().GetInt(keys::kMagnetLevel, 0), 1);
    EXPECT_EQ(w.services->interstitials, 2);
    // Flying off closes the screen.
    bee->object().SetPosition({at.x, bee->object().position().y, at.z - 30});
    w.Seconds(0.6f);
    EXPECT_FALSE(w.Shown("BeeUpgradeScreen"));
}

TEST(Screens, TheFinishBuildingOfferGivesItsRewardForAWatchedVideo) {
    ScreensWorld w;
    ASSERT_TRUE(w.started) << w.f.lastError;
    int finished = 0;
    // The callback hides the popup from inside its own reward, so hiding must work while the offer
    // is still handling the video's result.
    ASSERT_TRUE(GameContext::Get().screens().ShowFinishBuildingPopup([&] {
        ++finished;
        GameContext::Get().screens().HideFinishBuildingPopup();
    }));
    w.Seconds(0.4f);
    EXPECT_TRUE(w.Shown("FinishBuildingScreen"));
    ASSERT_TRUE(w.Tap("FinishButton"));
    EXPECT_EQ(finished, 0) << "no video available";
    EXPECT_EQ(w.services->lastPlacement, "FINISH_BUILDING");
    w.Seconds(0.4f);
    ASSERT_TRUE(w.Tap("OkButton"));
    // The refused request left the offer open, so the same button can be tapped again once a video
    // is available.
    w.services->videoAvailable = true;
    w.Seconds(0.4f);
    ASSERT_TRUE(w.Tap("FinishButton"));
    EXPECT_EQ(finished, 1);
    w.Seconds(0.4f);
    EXPECT_FALSE(w.Shown("FinishBuildingScreen"));
}

TEST(Screens, APopupGrowsInInAThirdOfASecondAndShrinksAwayInAFifth) {
    ScreensWorld w;
    ASSERT_TRUE(w.started) << w.f.lastError;
    SettingsOverlay& s = *w.ui().settingsOverlay;
    EXPECT_FALSE(s.object().activeSelf());
    ASSERT_TRUE(w.Tap("SettingsButton"));
    EXPECT_TRUE(w.Shown("SettingsOverlay"));
    EXPECT_EQ(s.state(), UIPopupState::Show);
    // 0.3 s is 18 frames and the tap ran one, at most 19 / 60 = 0.317 s of growing; three frames
    // more bring it past 1/3 s.
    w.Seconds(0.3f);
    EXPECT_EQ(s.state(), UIPopupState::Show) << "still growing just before 1/3 s";
    w.Seconds(0.05f);
    EXPECT_EQ(s.state(), UIPopupState::Idle);
    EXPECT_FLOAT_EQ(s.panel->scale.x, 1.0f);
    EXPECT_FLOAT_EQ(s.blackOverlay->color.a, 0.6f);
    ASSERT_TRUE(w.Tap("CloseButton"));
    EXPECT_EQ(s.state(), UIPopupState::Hide);
    // 11 frames, 0.183 s; the next wait adds 3, and 14 / 60 = 0.233 s is past 1/5 s.
    w.Seconds(0.18f);
    EXPECT_TRUE(s.object().activeSelf()) << "still shrinking just before 1/5 s";
    w.Seconds(0.04f);
    EXPECT_FALSE(s.object().activeSelf());
    // Idle means only that no animation runs: it is the state both of an open popup and of a
    // closed one, so activeSelf tells the two apart.
    EXPECT_EQ(s.state(), UIPopupState::Idle);
    EXPECT_FALSE(w.Shown("SettingsOverlay"));
}

TEST(Screens, AScreenSharedByTwoOwnersIsHiddenOnlyByItsCurrentOwner) {
    ScreensWorld w;
    ASSERT_TRUE(w.started) << w.f.lastError;
    // Owners are told apart by address alone; the values of a and b do not matter.
    int a = 0, b = 0;
    w.ui().ShowBeeUpgradeScreen(&a);
    // Showing an open screen again passes it to the new owner. The old owner's hide then comes too
    // late and must do nothing, or the second building would lose its screen while the bee stands
    // in it.
    w.ui().ShowBeeUpgradeScreen(&b);  // the bee walked from one building into the next
    w.Seconds(0.4f);
    w.ui().HideBeeUpgradeScreen(&a);  // the first building sees the bee leave
    w.Seconds(0.4f);
    EXPECT_TRUE(w.Shown("BeeUpgradeScreen"));
    w.ui().HideBeeUpgradeScreen(&b);
    w.Seconds(0.4f);
    EXPECT_FALSE(w.Shown("BeeUpgradeScreen"));
    // The same for the hive screen.
    w.ui().ShowHiveUpgradeScreen(&a, 1, nullptr);
    w.ui().ShowHiveUpgradeScreen(&b, 1, nullptr);
    w.ui().HideHiveUpgradeScreen(&a);
    w.Seconds(0.4f);
    EXPECT_TRUE(w.Shown("HiveUpgradeScreen"));
    w.ui().HideHiveUpgradeScreen(&b);
    w.Seconds(0.4f);
    EXPECT_FALSE(w.Shown("HiveUpgradeScreen"));
}

TEST(Screens, TheSoundSwitchSilencesTheGameAtTheNextFrameAndTheHapticsSwitchTheVibrations) {
    ScreensWorld w("World_C", true);  // the shipped world has its music
    ASSERT_TRUE(w.started) << w.f.lastError;
    AudioSource* music = GameManager::instance->musicClip.get();
    ASSERT_NE(music, nullptr);
    EXPECT_GT(music->volume, 0.0f);
    ASSERT_TRUE(w.Tap("SettingsButton"));
    w.Seconds(0.4f);
    SettingsOverlay& s = *w.ui().settingsOverlay;
    EXPECT_TRUE(s.soundOn->activeSelf());
    ASSERT_TRUE(w.Tap("SoundButton"));
    // The default here is the opposite of the expected value, so a switch that stored nothing
    // fails the check; the same holds further down, where 1 is expected with default 0.
    EXPECT_EQ(Prefs::Get().GetInt(keys::kSound, 1), 0);
    EXPECT_FALSE(GameContext::Get().canPlaySounds);
    EXPECT_FALSE(s.soundOn->activeSelf());
    EXPECT_TRUE(s.soundOff->activeSelf());
    w.Frames(1);
    EXPECT_FALSE(GameContext::Get().canPlaySounds) << "the game manager reads the stored switch each frame";
    EXPECT_EQ(music->volume, 0.0f) << "the music is silent at the next frame";

    ASSERT_TRUE(w.Tap("HapticsButton"));
    EXPECT_EQ(Prefs::Get().GetInt(keys::kHaptics, 1), 0);
    EXPECT_TRUE(s.hapticsOff->activeSelf());
    Vibrations::HoneyCollected();
    EXPECT_EQ(Haptics::Get().pulses(), 0);
    ASSERT_TRUE(w.Tap("HapticsButton"));
    ASSERT_TRUE(w.Tap("SoundButton"));
    EXPECT_EQ(Prefs::Get().GetInt(keys::kSound, 0), 1);
    EXPECT_TRUE(GameContext::Get().canPlaySounds);
    w.Frames(1);
    EXPECT_GT(music->volume, 0.0f);
}

TEST(Screens, ThePolicyButtonsOpenTheConfiguredAddresses) {
    ScreensWorld w("World_C", true);  // the shipped configuration has the addresses
    ASSERT_TRUE(w.started) << w.f.lastError;
    // The list of opened addresses is static, so entries from earlier tests would shift the
    // indices below.
    SystemBrowser::ClearOpened();
    w.ui().ShowSettings();
    w.Seconds(0.4f);
    ASSERT_TRUE(w.Tap("PrivacyButton"));
    ASSERT_TRUE(w.Tap("TermsButton"));
    const auto opened = SystemBrowser::Opened();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NE(opened[0].find("privacy"), std::string::npos) << opened[0];
    EXPECT_NE(opened[1].find("terms"), std::string::npos) << opened[1];
}

TEST(Screens, HoneyPickUpsWithin75MsGiveOneHapticPulse) {
    ScreensWorld w;
    ASSERT_TRUE(w.started) << w.f.lastError;
    Vibrations::HoneyCollected();
    EXPECT_EQ(Haptics::Get().pulses(), 1);
    // Four more frames at 60 frames a second: 67 ms, all inside the throttle.
    for (int i = 0; i < 4; ++i) {
        w.Frames(1);
        Vibrations::HoneyCollected();
    }
    // The 75 ms run from the last pulse, not from the last call. Counted from the call, the gap at
    // 83 ms would be just 17 ms and the second pulse would not come.
    EXPECT_EQ(Haptics::Get().pulses(), 1);
    w.Frames(1);  // 83 ms since the pulse
    Vibrations::HoneyCollected();
    EXPECT_EQ(Haptics::Get().pulses(), 2);
}

TEST(Screens, ACounterRaisedManyTimesGrowsAtMostTo1Point3AndAtMostOnceIn0Point2Seconds) {
    ScreensWorld w;
    ASSERT_TRUE(w.started) << w.f.lastError;
    UICounter& c = *w.ui().hud().coins;
    c.SetInitialValue(0);
    float peak = 0.0f;
    int bumps = 0;
    float last = c.scale;
    for (int i = 1; i <= 120; ++i) {  // a rise every frame for two seconds
        c.SetCount(i * 10);
        // The previous scale is read after the frame, so the shrinking between two counts is left
        // out and only a growth made by SetCount is counted.
        if (c.scale > last + 1e-4f) ++bumps;
        peak = std::max(peak, c.scale);
        w.Frames(1);
        last = c.scale;
    }
    EXPECT_LE(peak, UICounter::MAX_SCALE + 1e-5f);
    EXPECT_GT(peak, 1.2f) << "it did grow";
    // Growths at 0, 0.2 and so on up to 2.0 s make eleven at most: one for each of the ten
    // intervals and the one at the beginning.
    EXPECT_LE(bumps, 11) << "two seconds hold at most ten 0.2 s intervals";
    EXPECT_EQ(c.label->text, "1.2K");
    w.Seconds(3.0f);
    EXPECT_FLOAT_EQ(c.scale, 1.0f);
    EXPECT_FLOAT_EQ(c.label->object().Get<RectFrame>()->scale.x, 1.0f);
}

TEST(Screens, TheLevelBarsFillStaysBetweenEmptyAndFullForAnyTarget) {
    ScreensWorld w;
    ASSERT_TRUE(w.started) << w.f.lastError;
    LevelProgressBar& bar = *w.ui().hud().levelBar;
    struct Case {
        int exp, target;
        float ratio;
    } cases[] = {{0, 10, 0.0f}, {5, 10, 0.5f}, {10, 10, 1.0f}, {15, 10, 1.0f}, {3, 0, 1.0f}, {-4, 10, 0.0f}, {3, -2, 1.0f}};
    // A target of 0 or less counts as reached, which keeps 3 / 0 from giving an infinite width; 15
    // / 10 is held at 1 and -4 / 10 at 0.
    for (const Case& c : cases) {
        bar.SetProgressAndLevel(c.exp, c.target, 3);
        EXPECT_FLOAT_EQ(bar.ratio(), c.ratio) << c.exp << "/" << c.target;
        const float width = bar.progressBar->sizeDelta.x;
        EXPECT_TRUE(std::isfinite(width));
        // An empty bar still has its minimum width, so the fill does not get narrower than that
        // even at ratio 0.
        EXPECT_GE(width, bar.minimumBarWidth);
        EXPECT_LE(width, bar.maxBarWidth());
    }
}

TEST(Screens, TheHeadsUpDisplaySlidesOutForATutorialHintAndBack) {
    ScreensWorld w;
    ASSERT_TRUE(w.started) << w.f.lastError;
    RectFrame* left = w.ui().leftGameInfo->Get<RectFrame>();
    RectFrame* right = w.ui().rightGameInfo->Get<RectFrame>();
    const glm::vec2 l0 = left->anchoredPosition, r0 = right->anchoredPosition;
    w.ui().ShowTutorialHint(Template{});
    // 21 frames, 0.35 s, bring the counter to about a half, which fits a slide of roughly 0.7 s;
    // the further 24 frames make 0.75 s and end it.
    w.Seconds(0.34f);
    EXPECT_GT(w.ui().gameInfoVisCounter, 0.4f);
    EXPECT_LT(w.ui().gameInfoVisCounter, 0.6f);
    w.Seconds(0.4f);
    EXPECT_FLOAT_EQ(left->anchoredPosition.x, l0.x - UIManager::GAME_INFO_MOVE_DELTA_X);
    EXPECT_FLOAT_EQ(right->anchoredPosition.x, r0.x + UIManager::GAME_INFO_MOVE_DELTA_X);
    EXPECT_FALSE(w.Shown("GameOverlay")) << "the slid-out display is switched off";
    // A switched-off display gives no tap point, so a finger cannot reach a button that is out of
    // view.
    EXPECT_FALSE(Canvas::TapPoint(w.engine(), "SettingsButton"));
    w.ui().HideTutorialHint();
    w.Seconds(0.7f);
    EXPECT_FLOAT_EQ(left->anchoredPosition.x, l0.x);
    EXPECT_FLOAT_EQ(right->anchoredPosition.x, r0.x);
    EXPECT_TRUE(w.Shown("GameOverlay"));
}

TEST(Screens, TheLevelBadgePulsesWhileTheHintIsAskedForAndFinishesItsPulse) {
    ScreensWorld w;
    ASSERT_TRUE(w.started) << w.f.lastError;
    RectFrame* badge = w.ui().hud().levelBar->rightCircle.get();
    w.ui().ShowLevelProgressBarHint();
    EXPECT_TRUE(w.ui().hud().levelBar->hintPanel->activeSelf());
    float peak = 1.0f;
    // Asking again each frame must not restart the pulse: begun anew every time, the badge would
    // hardly leave scale 1 in these 60 frames.
    for (int i = 0; i < 60; ++i) {
        w.ui().ShowLevelProgressBarHint();  // what a bridge below its level keeps asking
        w.Frames(1);
        peak = std::max(peak, badge->scale.x);
    }
    // The scale is sampled once a frame, so the sampled peak may fall a little beside the true
    // one.
    EXPECT_NEAR(peak, 1.75f, 0.02f);
    w.ui().HideLevelProgressBarHint();
    // Hiding lets a running pulse run out; after 1.1 s the counter is back at 0 and the badge at
    // its own size.
    w.Seconds(1.1f);
    EXPECT_FLOAT_EQ(w.ui().levelHintAnimCounter, 0.0f);
    EXPECT_NEAR(badge->scale.x, 1.0f, 1e-4f);
}

TEST(Screens, EveryScreenAndPopupStaysOnAPortraitALandscapeAndASmallWindow) {
    ScreensWorld w;
    ASSERT_TRUE(w.started) << w.f.lastError;
    w.SetMoney(1000, 1000);
    // Four screens are opened on top of one another, so that one pass over the canvases covers
    // them and the display beneath.
    w.ui().ShowSettings();
    w.ui().ShowBeeUpgradeScreen(nullptr);
    w.ui().ShowNoVideo();
    w.ui().ShowHiveUpgradeScreen(nullptr, 1, nullptr);
    w.Seconds(0.5f);
    for (glm::ivec2 size : {glm::ivec2(720, 1280), glm::ivec2(1280, 720), glm::ivec2(480, 640), glm::ivec2(1080, 1920)}) {
        w.engine().SetScreenSize(size.x, size.y);
        w.Frames(1);
        for (Canvas* c : w.engine().FindAll<Canvas>()) {
            // The batch is built by hand after the resize, so its vertices belong to this size.
            // They are in screen pixels, and a pixel of slack on each side allows for rounding.
            c->BuildBatch();
            const auto& mesh = c->batch().mesh();
            for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
                if (mesh.colors[i].a <= 0.0f) continue;  // the joystick's ring while no finger is down
                const glm::vec3& p = mesh.positions[i];
                EXPECT_GE(p.x, -1.0f) << c->object().name() << " at " << size.x << "x" << size.y;
                EXPECT_LE(p.x, float(size.x) + 1.0f) << c->object().name() << " at " << size.x << "x" << size.y;
                EXPECT_GE(p.y, -1.0f) << c->object().name() << " at " << size.x << "x" << size.y;
                EXPECT_LE(p.y, float(size.y) + 1.0f) << c->object().name() << " at " << size.x << "x" << size.y;
            }
        }
    }
}

}  // namespace
}  // namespace zumbra::game
