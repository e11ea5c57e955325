/*
 * Tests how patches are laid over the shipped configuration, stored and undone. ApplyPatch merges
 * a JSON patch into the live tree, saves the patch text and a counter-patch in the persistent
 * folder, and records hashes in the settings store. A later start compares those records with the
 * files and either applies the patch again or drops it. The fixture keeps files and store across
 * calls to Start, which is how a restart is played. The last two tests check ThreeWayMerge, the
 * calculation behind the counter-patch, without any files.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "../support/LogCapture.h"
#include "engine/storage/SettingsStore.h"
#include "framework/core/AtomicFile.h"
#include "framework/core/Config.h"
#include "framework/core/ConfigTools.h"
#include "framework/core/CryptographyUtility.h"
#include "framework/core/JsonFields.h"

namespace vornix {
namespace {

using testing::LogCapture;
namespace fs = std::filesystem;

// Nested prices and a top-level flag let the tests patch, remove and restore values at different
// depths.
const char* kShipped =
    R"({"shop": {"slots": 3, "title": "Shop", "prices": {"honey": 1, "wax": 2}}, "flag": true})";

// Its defaults differ from the shipped 3 and "Shop", so seeing those values proves they came from
// the tree.
struct ShopTitleNode : ConfigNode {
    int slots = 0;
    std::string title;
    void Deserialize(const Json& data) override {
        ReadField(data, "slots", slots);
        ReadField(data, "title", title);
    }
};

// A shipped file, a persistent folder and a store, as the game has them.
class ConfigToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep parallel runs out of each other's folders. Anything left
        // there by an earlier run is removed next.
        root = fs::temp_directory_path() / ("zumbra-configtools-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "content");
        WriteShipped(kShipped);
    }
    void TearDown() override { fs::remove_all(root); }

    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // next read sees the whole text. Opening it this way also truncates the old content.
    void WriteShipped(const std::string& text) { std::ofstream(root / "content" / "config.json") << text; }

    ConfigToolsOptions Options() {
        ConfigToolsOptions o;
        o.builtInConfigFile = root / "content" / "config.json";
        o.streamingAssetsDir = root / "StreamingAssets";
        o.persistentDataDir = root / "persistent";
        // The hash is taken from the file as it is at this call. A test that rewrites the file and
        // calls Start therefore plays a new build whose hash matches its own configuration. If the
        // file cannot be read, the hash is empty.
        const auto shipped = AtomicFile::Read(root / "content" / "config.json");
        o.generatedHash = shipped ? CryptographyUtility::MD5(*shipped) : "";
        // Returns the fixture's own store by reference, so its values outlast each ConfigTools
        // that Start replaces.
        o.prefs = [this]() -> zumbra::SettingsStore& { return store; };
        return o;
    }

    // A fresh start: new configuration, same files and store.
    void Start() {
        config = std::make_unique<Config>();
        tools = std::make_unique<ConfigTools>(*config, Options());
        tools->LoadFromDisk(false);
    }

    // Returns a copy. Indexing a missing key in it with square brackets adds a null to the copy
    // only and leaves the configuration untouched.
    Json Live() const { return config->tree().json(); }
    // An unreadable file gives nullopt, and a readable one is parsed. Tests that dereference the
    // result at once expect the file to exist.
    std::optional<Json> File(std::string_view name) const {
        auto text = AtomicFile::Read(root / "persistent" / name);
        if (!text) return std::nullopt;
        return ParseJsonText(*text);
    }

    fs::path root;
    zumbra::SettingsStore store;
    std::unique_ptr<Config> config;
    std::unique_ptr<ConfigTools> tools;
};

TEST_F(ConfigToolsTest, ApplyingAPatchStoresItAndRefreshesLiveNodes) {
    Start();
    // Held across the patch on purpose: the checks below read this same node, so they prove that
    // ApplyPatch refreshes nodes already handed out.
    auto shop = config->GetDeserializedPropertyTree<ShopTitleNode>("shop");
    EXPECT_EQ(shop->slots, 3);
    const std::string patch = R"({"shop": {"slots": 7, "prices": {"wax": null}}, "added": {"x": 1}})";
    EXPECT_EQ(tools->ApplyPatch(patch), PatchResult::Applied);

    EXPECT_EQ(shop->slots, 7);
    EXPECT_EQ(shop->title, "Shop");
    EXPECT_EQ(Live()["shop"]["prices"], Json::parse(R"({"honey": 1})")) << "null removes a key";
    EXPECT_EQ(Live()["added"]["x"], 1);
    EXPECT_EQ(*AtomicFile::Read(root / "persistent" / "lastPatch.json"), patch);
    // The counter-patch holds the old value of each patched key and nothing else. Slots was 3 and
    // wax was 2, while added did not exist, so its undo is null, which removes it. Title was not
    // touched and does not appear.
    EXPECT_EQ(*File("lastCounterPatch.json"),
              Json::parse(R"({"shop": {"slots": 3, "prices": {"wax": 2}}, "added": null})"));
    // The id is the MD5 of the patch text exactly as received, so the text on disk must stay byte
    // for byte the same to match it.
    EXPECT_EQ(store.GetString("Core_LastPatchId"), CryptographyUtility::MD5(patch));
    EXPECT_EQ(store.GetString("Core_PatchedConfigHash"), tools->GetConfigHash());
    EXPECT_TRUE(tools->IsHashValid());

    Start();  // the next start applies the stored patch again
    EXPECT_EQ(Live()["shop"]["slots"], 7);
    EXPECT_FALSE(Live()["shop"]["prices"].contains("wax"));
}

TEST_F(ConfigToolsTest, TheSamePatchTwiceChangesNothing) {
    Start();
    const std::string patch = R"({"shop": {"slots": 9}})";
    ASSERT_EQ(tools->ApplyPatch(patch), PatchResult::Applied);
    // Content and write time are taken before the repeat, so the checks below notice a changed
    // counter-patch as well as a patch file rewritten with the same text.
    const auto counter = AtomicFile::Read(root / "persistent" / "lastCounterPatch.json");
    const auto time = fs::last_write_time(root / "persistent" / "lastPatch.json");
    LogCapture capture;
    EXPECT_EQ(tools->ApplyPatch(patch), PatchResult::Identical);
    EXPECT_EQ(capture.Count("New patch is identical to currently applied one"), 1);
    EXPECT_EQ(AtomicFile::Read(root / "persistent" / "lastCounterPatch.json"), counter);
    EXPECT_EQ(fs::last_write_time(root / "persistent" / "lastPatch.json"), time);
}

TEST_F(ConfigToolsTest, ANewerPatchReplacesTheOldOneAndItsCounterRemembersTheShippedValues) {
    Start();
    ASSERT_EQ(tools->ApplyPatch(R"({"shop": {"slots": 5, "title": "Patched"}, "extra": {"a": 1}})"),
              PatchResult::Applied);
    // At this point the live slots is 5 and the stored counter-patch says 3. The new one must take
    // 3 from the stored one, since 5 came from the first patch. Flag was not patched before, so
    // its true comes from the live tree.
    ASSERT_EQ(tools->ApplyPatch(R"({"shop": {"slots": 6}, "extra": {"b": 2}, "flag": false})"),
              PatchResult::Applied);
    EXPECT_EQ(*File("lastCounterPatch.json"),
              Json::parse(R"({"shop": {"slots": 3}, "extra": null, "flag": true})"))
        << "values from before any patch, not from the first patch";
    // The second patch does not mention title, so the first patch's "Patched" is undone rather
    // than kept. In the same way extra loses its a and holds only b.
    EXPECT_EQ(Live()["shop"]["title"], "Shop")
        << "the live tree is the shipped one with only the newest patch";
    EXPECT_EQ(Live()["extra"], Json::parse(R"({"b": 2})"));
    Start();
    EXPECT_EQ(Live(), config->tree().json());
    EXPECT_EQ(Live()["shop"]["slots"], 6);
    EXPECT_EQ(Live()["extra"], Json::parse(R"({"b": 2})"));
}

TEST_F(ConfigToolsTest, BadPatchesLogAndLeaveEverythingAlone) {
    Start();
    ASSERT_EQ(tools->ApplyPatch(R"({"shop": {"slots": 5}})"), PatchResult::Applied);
    // Taken after a good patch, so the loop can show that a refused one leaves the earlier patch
    // in force, on disk, in the store and in the live tree.
    const auto patchBefore = AtomicFile::Read(root / "persistent" / "lastPatch.json");
    const auto idBefore = store.GetString("Core_LastPatchId");
    // The array and the string are valid JSON but not objects, and a patch has to be an object.
    // Text after a complete object is refused too, as is empty input.
    for (const char* bad : {"{not json", "", "[1, 2]", "\"text\"", "{\"a\": 1} trailing"}) {
        LogCapture capture;
        EXPECT_EQ(tools->ApplyPatch(bad), PatchResult::InvalidJson) << bad;
        EXPECT_EQ(
            capture.CountContaining("Unable to apply patch. Invalid json format. Details in exception:\n"), 1)
            << bad;
        EXPECT_EQ(AtomicFile::Read(root / "persistent" / "lastPatch.json"), patchBefore);
        EXPECT_EQ(store.GetString("Core_LastPatchId"), idBefore);
        EXPECT_EQ(Live()["shop"]["slots"], 5);
    }
}

TEST_F(ConfigToolsTest, AChangedShippedConfigurationDropsTheStoredPatch) {
    Start();
    ASSERT_EQ(tools->ApplyPatch(R"({"shop": {"slots": 5}})"), PatchResult::Applied);
    // Start computes the hash of this new text, which no longer matches the one stored with the
    // patch. The counter-patch describes the old file, so neither stored file may be used on the
    // new one.
    WriteShipped(R"({"shop": {"slots": 4, "title": "New build"}})");
    Start();
    EXPECT_EQ(Live()["shop"]["slots"], 4);
    EXPECT_FALSE(fs::exists(root / "persistent" / "lastPatch.json"));
    EXPECT_FALSE(fs::exists(root / "persistent" / "lastCounterPatch.json"));
    EXPECT_EQ(store.GetString("Core_PatchedConfigHash"), "");
    EXPECT_EQ(store.GetString("Core_LastPatchId"), "");
    // The id is cleared to an empty value rather than deleted, so the key itself remains.
    EXPECT_TRUE(store.HasKey("Core_LastPatchId"));
}

TEST_F(ConfigToolsTest, AMissingCounterPatchStopsTheMerge) {
    Start();
    ASSERT_EQ(tools->ApplyPatch(R"({"shop": {"slots": 5}})"), PatchResult::Applied);
    // An empty file and a broken one count as missing alike. Without the counter-patch nothing
    // tells that the shipped slots was 3, and using the live 5 would make the first patch look
    // like the original.
    for (const char* counter : {"", "{broken"}) {
        std::ofstream(root / "persistent" / "lastCounterPatch.json") << counter;
        LogCapture capture;
        // The patch differs from the one in force, so the result cannot be Identical and the
        // counter-patch is really needed.
        EXPECT_EQ(tools->ApplyPatch(R"({"shop": {"slots": 6}})"), PatchResult::MissingCounterPatch);
        EXPECT_EQ(
            capture.Count(
                "Can't load last patch's counter-patch. To prevent data corruption, merge won't happen!"),
            1);
        EXPECT_EQ(Live()["shop"]["slots"], 5);
    }
}

TEST_F(ConfigToolsTest, APatchFileTheStoredIdDoesNotDescribeIsDropped) {
    Start();
    ASSERT_EQ(tools->ApplyPatch(R"({"shop": {"slots": 5}})"), PatchResult::Applied);
    // As if the process died after writing a new patch file but before storing its id.
    ASSERT_TRUE(AtomicFile::Write(root / "persistent" / "lastPatch.json", R"({"shop": {"slots": 99}})"));
    LogCapture capture;
    Start();
    // The stored id is the MD5 of the text with 5, but the file now holds 99. Neither value is
    // used and the shipped 3 shows.
    EXPECT_EQ(Live()["shop"]["slots"], 3);
    EXPECT_EQ(capture.Count("The stored config patch is incomplete or damaged and was dropped."), 1);
    EXPECT_FALSE(fs::exists(root / "persistent" / "lastPatch.json"));
    // Dropping the damaged patch must leave a usable state: a new patch is accepted again without
    // a counter-patch error.
    EXPECT_EQ(tools->ApplyPatch(R"({"shop": {"slots": 6}})"), PatchResult::Applied)
        << "and patching works again";
}

TEST_F(ConfigToolsTest, WriteFailuresAreReportedAndChangeNothing) {
    Start();
    ASSERT_EQ(tools->ApplyPatch(R"({"shop": {"slots": 5}})"), PatchResult::Applied);
    // The counter-patch is written before the patch, so it has already changed when the patch
    // write fails. This copy shows whether it was put back.
    const auto counterBefore = AtomicFile::Read(root / "persistent" / "lastCounterPatch.json");
    // The patch file's place is taken by a folder that cannot be replaced: the second write fails.
    fs::remove(root / "persistent" / "lastPatch.json");
    // A file cannot take the place of a folder, and the child inside keeps the folder from being
    // removed as an empty one.
    fs::create_directories(root / "persistent" / "lastPatch.json" / "blocker");
    LogCapture capture;
    EXPECT_EQ(tools->ApplyPatch(R"({"shop": {"slots": 6}})"), PatchResult::IoError);
    EXPECT_EQ(capture.Count("Could not save patch on the disk because of I/O Exception"), 1);
    EXPECT_EQ(Live()["shop"]["slots"], 5);
    EXPECT_EQ(AtomicFile::Read(root / "persistent" / "lastCounterPatch.json"), counterBefore)
        << "the counter-patch written first was put back";
    // The id still names the patch with 5, in line with the live tree, so a failed patch is not
    // recorded as applied.
    EXPECT_EQ(store.GetString("Core_LastPatchId"), CryptographyUtility::MD5(R"({"shop": {"slots": 5}})"));
}

TEST_F(ConfigToolsTest, TheStreamingAssetsCopyIsPreferredAndHashedAsLoaded) {
    const std::string copy = R"({"shop": {"slots": 11}})";
    ASSERT_TRUE(AtomicFile::Write(root / "StreamingAssets" / "Core" / "config.json", copy));
    // Built by hand instead of with Start, so that LoadConfigText is the first load and its
    // argument decides which copy is read.
    config = std::make_unique<Config>();
    tools = std::make_unique<ConfigTools>(*config, Options());
    EXPECT_EQ(tools->LoadConfigText(true), copy);
    EXPECT_TRUE(tools->loadedFromStreamingAssets());
    // The expected hash was computed from the file in content, while the loaded text is the other
    // copy. GetConfigHash follows the text that was loaded, so the two differ until the load with
    // false below.
    EXPECT_FALSE(tools->IsHashValid());
    EXPECT_EQ(tools->GetConfigHash(), CryptographyUtility::MD5(copy));
    EXPECT_EQ(tools->LoadConfigText(false), kShipped);
    EXPECT_EQ(tools->GetConfigHash(), *Options().generatedHash);

    ASSERT_TRUE(AtomicFile::Write(root / "StreamingAssets" / "Core" / "config.json", ""));
    EXPECT_EQ(tools->LoadConfigText(true), kShipped) << "an empty copy is not used";
}

TEST_F(ConfigToolsTest, MissingAndCorruptShippedConfigurations) {
    fs::remove(root / "content" / "config.json");
    LogCapture capture;
    // Options finds no file here either. A missing configuration is logged and leaves an empty
    // tree, without throwing.
    Start();
    EXPECT_EQ(capture.Count("Local config not found"), 1);
    EXPECT_TRUE(Live().empty());

    WriteShipped("{\"shop\": ");
    config = std::make_unique<Config>();
    tools = std::make_unique<ConfigTools>(*config, Options());
    // Only the load is inside the check, so an exception from either constructor would not be
    // mistaken for the expected one. The corrupt file is both logged and thrown.
    EXPECT_THROW(tools->LoadFromDisk(false), ConfigCorruptedError);
    EXPECT_EQ(capture.Count("Corrupted config file. Check config.json."), 1);
}

TEST(ThreeWayMerge, CounterPatchCases) {
    // The texts are the new patch a, the earlier counter-patch b and the live tree c, with the
    // counter-patch that should come out. A null pointer for b means there was no earlier patch,
    // whereas a JSON null inside b records that the key did not exist before it.
    struct Case {
        const char* a;
        const char* b;  // null: none
        const char* c;
        const char* expected;
    };
    // For a patch on o.a and o.n.d, with an earlier 7 stored for o.a, the result takes 7 from b
    // although the live value is 0. For o.n.d, which b does not know, it takes the live 3.
    const Case cases[] = {
        // scalars: the earlier counter-patch first, then the live value, else null (absent before)
        {R"({"x": 1})", nullptr, R"({"x": 0})", R"({"x": 0})"},
        {R"({"x": 1})", nullptr, R"({})", R"({"x": null})"},
        {R"({"x": 1})", R"({"x": 5})", R"({"x": 0})", R"({"x": 5})"},
        {R"({"x": 1})", R"({"x": null})", R"({"x": 0})", R"({"x": null})"},
        // nested objects, only the keys the patch touches
        {R"({"o": {"a": 1}})", nullptr, R"({"o": {"a": 0, "b": 2}})", R"({"o": {"a": 0}})"},
        {R"({"o": {"a": 1, "n": {"d": 1}}})", R"({"o": {"a": 7}})", R"({"o": {"a": 0, "n": {"d": 3}}})",
         R"({"o": {"a": 7, "n": {"d": 3}}})"},
        {R"({"o": {"a": 1}})", nullptr, R"({})", R"({"o": null})"},
        {R"({"o": {"a": 1}})", R"({"o": null})", R"({"o": {"a": 9}})", R"({"o": null})"},
        // a key whose kind the patch changes gets its old value back, not null
        {R"({"o": {"a": 1}})", nullptr, R"({"o": 5})", R"({"o": 5})"},
        {R"({"x": 1})", nullptr, R"({"x": {"deep": true}})", R"({"x": {"deep": true}})"},
        {R"({"list": [1, 2]})", nullptr, R"({"list": [3]})", R"({"list": [3]})"},
        {R"({"gone": null})", nullptr, R"({"gone": "was here"})", R"({"gone": "was here"})"},
    };
    for (const auto& c : cases) {
        const Json a = Json::parse(c.a);
        const Json c2 = Json::parse(c.c);
        std::optional<Json> b;
        if (c.b) b = Json::parse(c.b);
        // The optional becomes a pointer only when it holds a value, since a null pointer is how
        // ThreeWayMerge is told that there is no earlier counter-patch.
        EXPECT_EQ(ConfigTools::ThreeWayMerge(a, b ? &*b : nullptr, &c2), Json::parse(c.expected))
            << c.a << " | " << (c.b ? c.b : "none") << " | " << c.c;
    }
}

// Restoring with the counter-patch gives back the tree before the patch.
TEST(ThreeWayMerge, CounterPatchRestoresTheOriginal) {
    const Json original = Json::parse(R"({"a": {"b": 1, "c": [1]}, "d": "text", "e": 5})");
    const Json patch = Json::parse(R"({"a": {"b": 2, "new": {"x": 1}}, "d": null, "e": {"obj": 1}, "f": 3})");
    Json patched = original;
    patched.merge_patch(patch);
    // Works out to b 1 and new null inside a, then d "text", e 5 and f null. Merging that puts
    // back the changed and removed values and deletes new and f, while c was never touched and
    // needs no entry.
    const Json counter = ConfigTools::ThreeWayMerge(patch, nullptr, &original);
    patched.merge_patch(counter);
    // Key order may differ after a key was removed and put back; the content may not.
    EXPECT_EQ(nlohmann::json::parse(patched.dump()), nlohmann::json::parse(original.dump()));
}

}  // namespace
}  // namespace vornix
