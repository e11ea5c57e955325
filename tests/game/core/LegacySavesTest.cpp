/*
 * Checks the clean-up of progress keys left by builds older than 0.15. The stored build version
 * decides whether the legacy keys are cleared; other keys stay, and the shortened current version
 * is then written back in either case. The last test takes the same path through the process-wide
 * store and the app's own version.
 */
#include "game/core/LegacySaves.h"

#include <gtest/gtest.h>

#include "engine/core/EngineContext.h"
#include "engine/storage/SettingsStore.h"

namespace zumbra::game {
namespace {

TEST(LegacySavesVersion, Shortening) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The text is cut at its second dot and not checked otherwise, so 1..2 becomes "1." and abc
    // passes through.
    const Case cases[] = {{"0.15.0", "0.15"}, {"1.2.3.4", "1.2"}, {"0.14", "0.14"}, {"0", "0"},
                          {"", ""},           {"1..2", "1."},     {"abc", "abc"},   {"0.9.1", "0.9"}};
    for (const Case& c : cases) EXPECT_EQ(LegacySaves::ShortenVersion(c.in), c.out) << c.in;
}

TEST(LegacySavesVersion, ComparisonIsNumeric) {
    struct Case {
        const char* stored;  // nullptr = no stored version
        bool cleared;
    };
    // Versions compare as decimal numbers, not part by part: 0.2 and 0.9 are above 0.15, and
    // 0.14.9 is below it.
    const Case cases[] = {
        {nullptr, true},  {"0", true},    {"0.14", true},  {"0.1", true},
        {"0.14.9", true}, {"junk", true}, {"0.15", false}, {"0.15.3", false},
        {"0.2", false},   {"0.9", false}, {"1.0", false},  {"1.2.3.4", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        SettingsStore store;
        for (std::string_view key : LegacySaves::LegacyKeys) store.SetInt(key, 5);
        store.SetInt("LevelId", 2);
        store.SetInt("Sound", 0);
        store.SetInt("w2:10:-4", 30);
        if (c.stored) store.SetString("BuildVersion", c.stored);

        EXPECT_EQ(LegacySaves::HandleLegacySaves(store, "0.15.0"), c.cleared);
        for (std::string_view key : LegacySaves::LegacyKeys) EXPECT_EQ(store.HasKey(key), !c.cleared) << key;
        EXPECT_EQ(store.GetInt("LevelId"), 2);
        EXPECT_EQ(store.GetInt("Sound", 1), 0);
        EXPECT_EQ(store.GetInt("w2:10:-4"), 30);
        EXPECT_EQ(store.GetString("BuildVersion"), "0.15");
    }
}

TEST(LegacySavesVersion, ProcessWideStoreGetsTheAppVersion) {
    SettingsStore store;
    // Declared after the store, so the store outlives it.
    EngineContext run;
    Prefs::Set(&store);
    store.SetString("BuildVersion", "0.13.2");
    store.SetInt("Level", 9);
    LegacySaves::HandleLegacySaves();
    EXPECT_FALSE(store.HasKey("Level"));
    EXPECT_EQ(store.GetString("BuildVersion"), LegacySaves::ShortenVersion(ZUMBRA_VERSION));
    EXPECT_EQ(LegacySaves::AppVersion(), ZUMBRA_VERSION);
}

}  // namespace
}  // namespace zumbra::game
