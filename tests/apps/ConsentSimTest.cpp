// The privacy popup and the consent statuses in `zumbra sim` runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "apps/zumbra/Commands.h"
#include "apps/zumbra/GameSession.h"
#include "engine/native/PrivacyPopupPlugin.h"
#include "engine/storage/SettingsStore.h"

using nlohmann::json;

namespace {

// Gives each test an empty folder for the snapshot, the stored settings and, where a test asks for
// one, a data folder that outlives a single run.
class ConsentSim : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("zumbra-consent-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Runs `zumbra sim` with args and answers its snapshot and stored settings.
    std::pair<json, json> Sim(std::vector<std::string> args) {
        const auto snap = (dir / "snap.json").string(), prefs = (dir / "prefs.json").string();
        std::vector<std::string> all{"sim", "--snapshot", snap, "--save-prefs", prefs};
        // The caller's options go after the fixed ones, so a test names only what it varies. Both
        // output files are overwritten by the next call, which is why their content is returned
        // parsed.
        all.insert(all.end(), args.begin(), args.end());
        // ASSERT_EQ cannot be used in a function that returns a value. After a failed run the test
        // goes on, and parsing throws if an output file was not written.
        EXPECT_EQ(zumbra::app::Main(all), 0);
        std::ifstream s(snap), p(prefs);
        return {json::parse(s), json::parse(p)};
    }
    std::filesystem::path dir;
};

// What a desktop player who accepts ends up with. The advertising identifier is Denied although
// everything was accepted, because its status follows the ad tracking setting.
const json kAllGranted = {{"PrivacyPolicy", "Granted"},
                          {"Analytics", "Granted"},
                          {"Profiling", "Granted"},
                          {"AdvertisingIdentifier", "Denied"},
                          {"Over16YearsOld", "Granted"}};

TEST_F(ConsentSim, TheDefaultPlayerAcceptsAtOnceAndTheGameRuns) {
    auto [snap, prefs] = Sim({"--frames", "30"});
    EXPECT_EQ(snap["consent"], kAllGranted);
    EXPECT_FALSE(snap["popup"].get<bool>());
    // At 60 frames a second, 30 frames are 0.5 s. The bound of 0.4 leaves room for a few frames
    // lost at the start.
    EXPECT_GT(snap["time"].get<double>(), 0.4);
    // Statuses are stored as numbers, 1 for Granted and 2 for Denied. An unanswered one has no key
    // at all, as the test of the player who never accepts shows.
    EXPECT_EQ(prefs["consent_status_PrivacyPolicy"], 1);
    EXPECT_EQ(prefs["consent_status_AdvertisingIdentifier"], 2) << "a desktop has no advertising identifier";
}

TEST_F(ConsentSim, APlayerWhoNeverAcceptsKeepsThePopupUpAndTheGamePaused) {
    auto [snap, prefs] = Sim({"--frames", "120", "--consent", "never"});
    EXPECT_TRUE(snap["popup"].get<bool>());
    EXPECT_EQ(snap["consent"]["PrivacyPolicy"], "Unknown");
    EXPECT_EQ(snap["consent"]["Over16YearsOld"], "Unknown");
    // Exactly zero, not just small: 120 frames would be 2 s of game time if even part of them ran
    // unpaused.
    EXPECT_EQ(snap["time"], 0.0) << "paused from the start";
    EXPECT_EQ(snap["scene"], "World_C") << "the world loaded behind the popup";
    EXPECT_FALSE(prefs.contains("consent_status_PrivacyPolicy"));
}

TEST_F(ConsentSim, AcceptAfterSomeSecondsOfRealTime) {
    // The two cases lie on either side of the 0.5 s delay: 20 frames are about 0.33 s, so the
    // popup is still up, and 40 frames are about 0.67 s, so it has been accepted. The delay must
    // count real time, since game time stands still behind the popup.
    const struct {
        const char* frames;
        bool popup;
    } cases[] = {{"20", true}, {"40", false}};
    for (const auto& c : cases) {
        auto [snap, prefs] = Sim({"--frames", c.frames, "--consent", "accept-after=0.5"});
        EXPECT_EQ(snap["popup"].get<bool>(), c.popup) << c.frames;
        EXPECT_EQ(snap["consent"]["Analytics"], c.popup ? "Unknown" : "Granted") << c.frames;
    }
}

TEST_F(ConsentSim, TheAdTrackingSettingDecidesTheAdvertisingIdentifier) {
    const struct {
        const char* setting;
        const char* status;
        // "limited" and "unavailable" are different settings but share the status Denied and the
        // stored 2.
        int stored;
    } cases[] = {{"enabled", "Granted", 1}, {"limited", "Denied", 2}, {"unavailable", "Denied", 2}};
    for (const auto& c : cases) {
        auto [snap, prefs] = Sim({"--frames", "5", "--ad-tracking", c.setting});
        EXPECT_EQ(snap["consent"]["AdvertisingIdentifier"], c.status) << c.setting;
        EXPECT_EQ(prefs["consent_status_AdvertisingIdentifier"], c.stored) << c.setting;
    }
}

TEST_F(ConsentSim, DecisionsAreKeptForTheNextStart) {
    const auto data = (dir / "data").string();
    Sim({"--data-dir", data, "--frames", "5"});
    // The second player would never accept, so the granted statuses can only come from what the
    // first run stored in the shared data folder.
    auto [snap, prefs] = Sim({"--data-dir", data, "--frames", "5", "--consent", "never"});
    EXPECT_FALSE(snap["popup"].get<bool>()) << "nothing left to ask";
    EXPECT_EQ(snap["consent"], kAllGranted);
}

TEST_F(ConsentSim, AnAnswerIsOnDiskBeforeTheGameSavesAnything) {
    // The session is built directly instead of through `sim`, so that it is still alive when the
    // file is read. A finished run would have had the chance to save on its way out and would
    // prove nothing.
    zumbra::app::SessionOptions o;
    o.dataDir = dir / "data";
    o.consent = zumbra::PopupPlayer::AcceptAfter(0.5f);
    zumbra::app::GameSession session(o);
    // 60 frames are one second, well past the 0.5 s after which the player accepts.
    session.Frames(60);
    // What a kill would leave: the file as the store last wrote it, read by a second store.
    zumbra::SettingsStore onDisk(dir / "data" / "settings.db");
    // The default of -1 is no stored status, so a missing key cannot pass for an answer.
    EXPECT_EQ(onDisk.GetInt("consent_status_PrivacyPolicy", -1), 1);
    EXPECT_EQ(onDisk.GetInt("consent_status_Analytics", -1), 1);
}

TEST_F(ConsentSim, BadConsentOptionsGetExitCodeTwo) {
    // The first element spells out its type because the list's element type is deduced from it;
    // bare braces alone would not compile. The last case is an option with its value missing.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"sim", "--consent", "maybe"},
                                                 {"sim", "--consent", "accept-after=-3"},
                                                 {"sim", "--ad-tracking", "on"},
                                                 {"sim", "--locale", "de DE"},
                                                 {"sim", "--locale"}})
        EXPECT_EQ(zumbra::app::Main(args), 2) << args.back();
}

TEST_F(ConsentSim, ThePopupLinksFollowTheLocale) {
    // The cases cover a language tag with a hyphen, the POSIX form with underscore and character
    // set, and a language without its own page, which falls back to the general address.
    const struct {
        const char* locale;
        const char* privacy;
    } cases[] = {{"de-DE", "https://zumbra.example/de/datenschutz"},
                 {"fr_FR.UTF-8", "https://zumbra.example/fr/confidentialite"},
                 {"ja-JP", "https://zumbra.example/privacy"}};
    for (const auto& c : cases) {
        zumbra::app::SessionOptions o;
        o.locale = c.locale;
        // A player who never accepts keeps the popup up, so its texts can be read. No frame has
        // run yet: constructing the session is enough to show it.
        o.consent = zumbra::PopupPlayer::Never();
        zumbra::app::GameSession session(o);
        ASSERT_TRUE(zumbra::PrivacyPopupPlugin::IsShowing());
        EXPECT_EQ(zumbra::PrivacyPopupPlugin::texts().privacyUrl, c.privacy) << c.locale;
        EXPECT_EQ(zumbra::PrivacyPopupPlugin::texts().title, "Welcome to Zumbra");
    }
    // Each session ended with its pass through the loop, so by now the last popup must be gone
    // too.
    EXPECT_FALSE(zumbra::PrivacyPopupPlugin::IsShowing()) << "the session took its popup with it";
}

}  // namespace
