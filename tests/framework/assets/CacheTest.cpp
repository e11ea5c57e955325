/*
 * Checks the on-disk cache, where a file and a .meta JSON beside it together make one entry. The
 * metadata is named after the path without the extension and records that extension, so lookups,
 * moves and deletes go through it to reach the content. Each test builds its entries directly on
 * disk, calls the cache, and then looks at the disk again. A second folder outside the cache root
 * holds files that no call may change.
 */
#include "framework/assets/Cache.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "../support/LogCapture.h"
#include "framework/assets/AssetsUtility.h"
#include "support/NetTesting.h"

namespace vornix {
namespace {

namespace fs = std::filesystem;
using zumbra::testing::ReadFile;
using zumbra::testing::TempDir;
using zumbra::testing::WriteFile;

class AssetsCache : public ::testing::Test {
protected:
    fs::path At(const std::string& relative) const { return root_.path() / relative; }
    // Writes one complete entry: base "Temp/clip_1" with ".mp4" gives Temp/clip_1.mp4 and
    // Temp/clip_1.meta. The extension in the JSON must match the one on disk, or the cache would
    // look for another file.
    void Put(const std::string& base, const std::string& extension, std::uint32_t version, std::string content = "data") {
        WriteFile(At(base + extension), content);
        WriteFile(At(base + ".meta"),
                  nlohmann::json{{"fileVersion", version}, {"mimeType", "x"}, {"fileExtension", extension}}.dump());
    }
    // Members are built in declaration order, so this folder has to stay above cache_, which takes
    // its path.
    TempDir root_{"cache"};
    TempDir outside_{"cache-outside"};
    Cache cache_{root_.path()};
};

TEST_F(AssetsCache, AFileCountsOnlyWithItsMetadataAndIsFoundWithOrWithoutItsExtension) {
    WriteFile(At("Temp/orphan"), "no metadata");
    EXPECT_FALSE(cache_.ContainsFile("Temp/orphan"));

    Put("Temp/clip_1", ".mp4", 3);
    EXPECT_TRUE(cache_.ContainsFile("Temp/clip_1"));
    EXPECT_TRUE(cache_.ContainsFile("Temp/clip_1.mp4"));
    // The extension asked for has to equal the recorded one, .mp4; the right base name alone is
    // not enough.
    EXPECT_FALSE(cache_.ContainsFile("Temp/clip_1.html"));
    EXPECT_EQ(cache_.GetContentPath("Temp/clip_1"), "Temp/clip_1.mp4");
    EXPECT_EQ(cache_.GetFileVersion("Temp/clip_1.mp4"), 3u);
    EXPECT_THROW(cache_.GetFileVersion("Temp/orphan"), CacheFileNotFoundError);

    fs::remove(At("Temp/clip_1.mp4"));
    EXPECT_FALSE(cache_.ContainsFile("Temp/clip_1")) << "metadata without its file is not a cached file";
}

TEST_F(AssetsCache, VersionsDecideWhetherACopyIsUpToDate) {
    testing::LogCapture log;
    Put("AssetBundles/hero", "", 2);
    // The stored version is 2. Requiring 1 succeeds but logs that the copy is newer, requiring 2
    // is an exact match, and requiring 3 makes the copy stale. An entry that does not exist is
    // never up to date.
    EXPECT_TRUE(cache_.IsCachedVersionUpToDate("AssetBundles/hero", 1));
    EXPECT_EQ(log.CountContaining("version is higher than required"), 1);
    EXPECT_TRUE(cache_.IsCachedVersionUpToDate("AssetBundles/hero", 2));
    EXPECT_FALSE(cache_.IsCachedVersionUpToDate("AssetBundles/hero", 3));
    EXPECT_FALSE(cache_.IsCachedVersionUpToDate("AssetBundles/villain", 1));
}

TEST_F(AssetsCache, BrokenMetadataCountsAsAbsent) {
    // The rows cover text that does not parse, a wrong top-level type, and a version that is
    // negative or a string. The last row is valid JSON, but its extension appended to Temp/a would
    // lead out of the folder. The data file is present each time, so only the metadata can cause
    // the refusal.
    const char* broken[] = {"", "{", "[]", R"({"fileVersion": -1})", R"({"fileVersion": "1"})",
                            R"({"fileVersion": 1, "fileExtension": "/../../x"})"};
    for (const char* text : broken) {
        WriteFile(At("Temp/a"), "data");
        WriteFile(At("Temp/a.meta"), text);
        EXPECT_FALSE(cache_.ContainsFile("Temp/a")) << text;
        EXPECT_EQ(cache_.LoadFileMeta("Temp/a"), std::nullopt) << text;
    }
}

TEST_F(AssetsCache, MetadataIsWrittenOnlyForAnExistingFile) {
    std::string error;
    EXPECT_FALSE(cache_.CreateFileMeta("Temp/none", 1, "video/mp4", ".mp4", &error));
    EXPECT_EQ(error, "Meta file cannot be created for non existing file: \"Temp/none\".");
    WriteFile(At("Temp/clip"), "data");
    // The existence check uses the path as given: the file is Temp/clip on disk although the
    // metadata records .mp4.
    ASSERT_TRUE(cache_.CreateFileMeta("Temp/clip", 4, "video/mp4", ".mp4", &error)) << error;
    const auto meta = nlohmann::json::parse(ReadFile(At("Temp/clip.meta")));
    EXPECT_EQ(meta, (nlohmann::json{{"fileVersion", 4}, {"mimeType", "video/mp4"}, {"fileExtension", ".mp4"}}));
}

TEST_F(AssetsCache, DeletingAFileTakesItsMetadataAndEmptyFoldersButNotTheCacheFolder) {
    Put("Temp/clip_7", ".mp4", 1);
    // The path carries the extension here and not in the hero/hd call below; both forms have to
    // find the same metadata. Temp stays although it is now empty.
    EXPECT_TRUE(cache_.DeleteFile("Temp/clip_7.mp4", true));
    EXPECT_FALSE(fs::exists(At("Temp/clip_7.mp4")));
    EXPECT_FALSE(fs::exists(At("Temp/clip_7.meta")));
    EXPECT_TRUE(fs::exists(At("Temp")));

    Put("AssetBundles/hero/hd", ".png", 1);
    Put("AssetBundles/hero/sd", ".png", 1);
    EXPECT_TRUE(cache_.DeleteFile("AssetBundles/hero/hd", true));
    EXPECT_TRUE(fs::exists(At("AssetBundles/hero/sd.png"))) << "a folder with files stays";
    // This removes the last file in hero, so the folder goes too, but the clean-up stops below
    // AssetBundles.
    EXPECT_TRUE(cache_.DeleteFile("AssetBundles/hero/sd.png", true));
    EXPECT_FALSE(fs::exists(At("AssetBundles/hero")));
    EXPECT_TRUE(fs::exists(At("AssetBundles")));
}

TEST_F(AssetsCache, MovingTakesTheFileAndItsMetadata) {
    Put("AssetBundles/old/path/hero.bundle", "", 2, "bundle bytes");
    EXPECT_FALSE(cache_.MoveFile("AssetBundles/none", "AssetBundles/hero"));
    ASSERT_TRUE(cache_.MoveFile("AssetBundles/old/path/hero.bundle", "AssetBundles/hero/hd"));
    EXPECT_EQ(ReadFile(At("AssetBundles/hero/hd")), "bundle bytes");
    EXPECT_EQ(cache_.GetFileVersion("AssetBundles/hero/hd"), 2u);
    EXPECT_FALSE(fs::exists(At("AssetBundles/old")));

    Put("Temp/page_1", ".html", 1, "<html>");
    // Neither path names an extension. The recorded .html is added to both, so the content lands
    // in Temp/page_2.html.
    ASSERT_TRUE(cache_.MoveFile("Temp/page_1", "Temp/page_2"));
    EXPECT_EQ(ReadFile(At("Temp/page_2.html")), "<html>");
}

TEST_F(AssetsCache, ListsCachedFilesByMetadataAtAllDepths) {
    Put("AssetBundles/hero/hd", ".png", 1);
    Put("AssetBundles/map", "", 1);
    WriteFile(At("AssetBundles/empty.meta"), "");
    WriteFile(At("AssetBundles/loose.bin"), "no metadata");
    // Four names lie in the folder tree besides the entries' own files and folders or as entries,
    // but only a readable .meta with its content counts: empty.meta and loose.bin are passed over.
    // The checks by index also rely on hero/hd being listed before map.
    const auto entries = cache_.GetFilesInDirectory("AssetBundles");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].basePath, "AssetBundles/hero/hd");
    EXPECT_EQ(entries[0].Path(), "AssetBundles/hero/hd.png");
    EXPECT_EQ(entries[1].Path(), "AssetBundles/map");
    EXPECT_TRUE(cache_.GetFilesInDirectory("Temp").empty());
}

TEST_F(AssetsCache, NothingLeavesTheCacheFolders) {
    WriteFile(outside_.path() / "victim", "keep me");
    WriteFile(outside_.path() / "victim.meta", R"({"fileVersion": 1, "mimeType": "", "fileExtension": ""})");
    WriteFile(At("lastPatch.json"), "{}");
    // With this metadata lastPatch.json looks like a proper entry, so only the rule that paths
    // must lie within the cache's own folders can refuse it.
    WriteFile(At("lastPatch.json.meta"), R"({"fileVersion": 1, "mimeType": "", "fileExtension": ""})");
    const std::string victim = (outside_.path() / "victim").string();
    const std::string relativeVictim = fs::relative(outside_.path() / "victim", root_.path()).string();
    // A link inside the cache that points out of it.
    fs::create_directories(At("AssetBundles"));
    fs::create_symlink(outside_.path(), At("AssetBundles/link"));

    const std::string hostile[] = {victim, "AssetBundles/../../" + relativeVictim, "Temp/../lastPatch.json",
                                   "lastPatch.json", "AssetBundles/link/victim", "AssetBundles\\..\\x", "..",
                                   "AssetBundles/" + std::string("../") + "lastPatch.json"};
    // A real entry, so that a refused move out of the cache fails because of its destination and
    // not for want of a source.
    Put("Temp/x", "", 1, "movable");
    for (const auto& path : hostile) {
        EXPECT_EQ(cache_.Resolve(path), std::nullopt) << path;
        EXPECT_FALSE(cache_.ContainsFile(path)) << path;
        // The result is not checked; what counts is that the files are still there after the loop.
        cache_.DeleteFile(path, true);
        EXPECT_FALSE(cache_.MoveFile(path, "Temp/moved")) << path;
        EXPECT_FALSE(cache_.MoveFile("Temp/x", path)) << path;
        EXPECT_FALSE(cache_.SaveFileMeta(path, {}));
    }
    EXPECT_EQ(ReadFile(outside_.path() / "victim"), "keep me");
    EXPECT_TRUE(fs::exists(outside_.path() / "victim.meta"));
    EXPECT_TRUE(fs::exists(At("lastPatch.json")));
    EXPECT_EQ(ReadFile(At("Temp/x")), "movable");

    // Deleting the link itself is fine; what it points to stays.
    cache_.DeleteFile("AssetBundles/link", true);
    EXPECT_EQ(ReadFile(outside_.path() / "victim"), "keep me");
}

TEST_F(AssetsCache, ATemporaryUrlIsFoundWithTheExtensionItsMetadataRecords) {
    testing::LogCapture log;
    const std::string url = "http://cdn.example/clip.mp4";
    const std::string base = AssetsUtility::GetTemporaryCachePathForUrl(url);
    EXPECT_EQ(cache_.GetCachedFilePathForUrl(url, 1).path, std::nullopt);
    Put(base, ".mp4", 2);
    const auto v1 = cache_.GetCachedFilePathForUrl(url, 1);
    EXPECT_EQ(v1.path, base + ".mp4");
    EXPECT_TRUE(v1.upToDate);
    EXPECT_EQ(log.CountContaining("Cached resource for URL 'http://cdn.example/clip.mp4' version is higher"), 1);
    // The stored version is 2, so requiring 3 still returns the path but marks the copy as stale.
    // Callers have to check upToDate and not just whether a path came back.
    EXPECT_FALSE(cache_.GetCachedFilePathForUrl(url, 3).upToDate);
    fs::remove(At(base + ".mp4"));
    const auto gone = cache_.GetCachedFilePathForUrl(url, 1);
    EXPECT_EQ(gone.path, base + ".mp4") << "the metadata still names it";
    EXPECT_FALSE(gone.upToDate);
}

TEST_F(AssetsCache, AccessTimesAreReadAndTouched) {
    Put("Temp/a", "", 1);
    // The two entries are the access and the modification time, in that order. Both get the same
    // old value, one billion seconds after the epoch, so the later jump to the present can only
    // come from TouchFile.
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, At("Temp/a").c_str(), old, 0), 0);
    const auto before = cache_.GetLastAccessTimeToFile("Temp/a");
    ASSERT_TRUE(before);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(before->time_since_epoch()).count(), 1000000000);
    cache_.TouchFile("Temp/a");
    EXPECT_GT(*cache_.GetLastAccessTimeToFile("Temp/a"), std::chrono::system_clock::now() - std::chrono::minutes(1));
    EXPECT_EQ(cache_.GetLastAccessTimeToFile("Temp/none"), std::nullopt);
}

}  // namespace
}  // namespace vornix
