/*
 * Checks the rules that turn URLs, resource identifiers and status codes into cache paths, joined
 * addresses and results. The cases sit in small tables, and a failing row prints its input, so a
 * new rule usually needs one more row. The tests read and write no files and need no fixture. The
 * one state that outlives a call is the list of subscribers in Exceptions, which the CombineUri
 * test has to leave as it found it.
 */
#include "framework/assets/AssetsUtility.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "framework/assets/AssetsConfigNode.h"
#include "framework/assets/AssetsRequestStatusCode.h"
#include "framework/assets/Cache.h"
#include "framework/core/Exceptions.h"

namespace vornix {
namespace {

TEST(AssetsUtility, TemporaryPathsAreTheLastSegmentAndTheUrlHash) {
    struct Case {
        std::string url;
        std::string path;
    };
    // A name is the last path segment without its extension, then an underscore and the absolute
    // value of the signed hash: clip.mp4 gives Temp/clip_ and digits. The abc row fixes the hash
    // as a literal, so a change to the algorithm fails here.
    const Case cases[] = {
        {"abc", "Temp/abc_1099313834"},
        {"http://cdn.example/videos/clip.mp4", "Temp/clip_" + std::to_string(std::abs(AssetsUtility::UrlHash("http://cdn.example/videos/clip.mp4")))},
        // The query and the fragment are not part of the name (they are part of the hash).
        {"http://cdn.example/page.html?x=1#top", "Temp/page_" + std::to_string(std::abs(AssetsUtility::UrlHash("http://cdn.example/page.html?x=1#top")))},
    };
    for (const auto& c : cases) EXPECT_EQ(AssetsUtility::GetTemporaryCachePathForUrl(c.url), c.path) << c.url;
    // Both URLs end in x.mp4, so the hash of the whole URL is what keeps their cached files apart.
    EXPECT_NE(AssetsUtility::UrlHash("http://a/x.mp4"), AssetsUtility::UrlHash("http://b/x.mp4"));
}

// Units at even positions feed one running value and units at odd positions the other, both
// starting at 5381. For "ab", 5381 * 33 is 177573, which gives 177604 after the xor with a and
// 177607 with b. A single unit leaves the second value at 5381. The sums wrap as unsigned 32-bit
// numbers before the cast.
TEST(AssetsUtility, TheUrlHashRunsOverUtf16Units) {
    // "ab" hashes a into the first value and b into the second.
    const std::uint32_t first = (5381u * 33u) ^ 'a', second = (5381u * 33u) ^ 'b';
    EXPECT_EQ(AssetsUtility::UrlHash("ab"), std::int32_t(first + second * 1566083941u));
    // é is one UTF-16 unit (0xE9), not its two UTF-8 bytes.
    const std::uint32_t e = (5381u * 33u) ^ 0xE9u;
    EXPECT_EQ(AssetsUtility::UrlHash("\xC3\xA9"), std::int32_t(e + 5381u * 1566083941u));
}

TEST(AssetsUtility, NamesFromHostileUrlsStayPlainFileNamesInTemp) {
    const std::string hostile[] = {
        "http://h/../x",
        "http://h/%2e%2e%2f%2e%2e%2fescape.mp4",
        "http://h/a/..",
        "http://h/a/.",
        "/etc/passwd",
        "http://h/..\\..\\windows.mp4",
        "http://h/" + std::string(5000, 'a') + ".mp4",
        "http://h/with space/and\nnewline.mp4",
        "",
    };
    for (const auto& url : hostile) {
        const std::string path = AssetsUtility::GetTemporaryCachePathForUrl(url);
        // Searching backwards from position 0 can match only at the start. The assertion stops the
        // test on failure, because substr(5) throws when the path is shorter than the prefix.
        ASSERT_EQ(path.rfind("Temp/", 0), 0u) << url;
        const std::string name = path.substr(5);
        EXPECT_NE(name, "..");
        EXPECT_NE(name, ".");
        // The 12 extra characters cover the underscore and the longest 32-bit decimal, ten digits
        // and a sign.
        EXPECT_LE(name.size(), AssetsUtility::kMaxFileNameLength + 12) << url;
        for (char c : name) {
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')
                << url << " gave " << name;
        }
    }
}

TEST(AssetsUtility, SafeFileNamesAndIdentifiers) {
    EXPECT_EQ(AssetsUtility::SafeFileName("clip"), "clip");
    EXPECT_EQ(AssetsUtility::SafeFileName("a b/c\\d"), "a_b_c_d");
    EXPECT_EQ(AssetsUtility::SafeFileName(".."), "resource");
    EXPECT_EQ(AssetsUtility::SafeFileName("."), "resource");
    EXPECT_EQ(AssetsUtility::SafeFileName(""), "resource");
    EXPECT_EQ(AssetsUtility::SafeFileName(std::string(100, 'x')).size(), AssetsUtility::kMaxFileNameLength);

    struct Case {
        std::string identifier;
        bool safe;
    };
    // A segment is refused only when it is exactly two dots, so "..a" passes while "a/.." does
    // not. A leading slash, a backslash or a NUL also refuses the identifier. The NUL row passes
    // its length, since the string would otherwise end after the a.
    const Case cases[] = {
        {"hero", true},          {"ui/hero", true},      {"v1.2", true},         {"..", false},
        {"../x", false},         {"a/../../x", false},   {"/etc/passwd", false}, {"a\\b", false},
        {"..\\x", false},        {std::string("a\0b", 3), false}, {"a/..", false}, {"..a", true},
    };
    for (const auto& c : cases) EXPECT_EQ(AssetsUtility::IsSafeIdentifier(c.identifier, false), c.safe) << c.identifier;
    // The second argument alone decides whether an empty identifier is accepted; a plain variant
    // has one.
    EXPECT_FALSE(AssetsUtility::IsSafeIdentifier("", false));
    EXPECT_TRUE(AssetsUtility::IsSafeIdentifier("", true));
}

TEST(AssetsUtility, CachePathsOfVariants) {
    AssetsResource resource;
    resource.identifier = "hero";
    AssetsResourceVariant plain, hd;
    hd.identifier = "hd";
    EXPECT_EQ(AssetsUtility::GetVariantCachePath(resource, plain), "AssetBundles/hero");
    EXPECT_EQ(AssetsUtility::GetVariantCachePath(resource, hd), "AssetBundles/hero/hd");
    EXPECT_EQ(AssetsUtility::GetFilePathInCache("//bundles/hero.bundle"), "AssetBundles/bundles/hero.bundle");
    plain.serverRelativePath = "/bundles/hero.bundle";
    EXPECT_EQ(AssetsUtility::GetOldLayoutCachePath(plain), "AssetBundles/bundles/hero.bundle");

    for (const char* bad : {"../outside", "/abs", "a\\b", ".."}) {
        AssetsResource r;
        r.identifier = bad;
        EXPECT_EQ(AssetsUtility::GetVariantCachePath(r, plain), std::nullopt) << bad;
        AssetsResourceVariant v;
        v.identifier = bad;
        EXPECT_EQ(AssetsUtility::GetVariantCachePath(resource, v), std::nullopt) << bad;
        v.serverRelativePath = std::string("x/") + bad;
        // "/abs" is left out here because the prefix turns it into "x//abs", which is neither
        // absolute nor climbs out of the folder.
        if (std::string(bad) != "/abs") {
            EXPECT_EQ(AssetsUtility::GetOldLayoutCachePath(v), std::nullopt) << bad;
        }
    }
}

TEST(AssetsUtility, CombineUriJoinsWithExactlyOneSlash) {
    EXPECT_EQ(AssetsUtility::CombineUri("http://cdn/", "/a/b.bundle"), "http://cdn/a/b.bundle");
    EXPECT_EQ(AssetsUtility::CombineUri("http://cdn", "a/b.bundle"), "http://cdn/a/b.bundle");
    EXPECT_EQ(AssetsUtility::CombineUri("http://cdn///", "//a"), "http://cdn/a");
    std::vector<std::string> heard;
    // The empty server URL is reported to subscribers and answered with an empty string, not
    // thrown to the caller. The handler refers to the local list, so it must be unsubscribed
    // before the test returns.
    const int token = Exceptions::SubscribeWouldThrow([&](const std::exception& e) { heard.emplace_back(e.what()); });
    EXPECT_EQ(AssetsUtility::CombineUri("", "a"), "");
    Exceptions::UnsubscribeWouldThrow(token);
    EXPECT_EQ(heard, std::vector<std::string>{"Server url cannot be empty."});
}

TEST(AssetsUtility, StatusCodesAndExtensions) {
    // Unlisted codes such as 7, 200 and 499 collapse to 1, and 102 becomes 100. Mapping twice
    // therefore gives the same result as mapping once: 102, 100, 100.
    const std::pair<int, int> mapping[] = {{0, 0},     {1, 1},     {2, 1},     {100, 100}, {101, 101},
                                           {102, 100}, {400, 400}, {401, 401}, {500, 500}, {7, 1},
                                           {499, 1},   {200, 1}};
    for (auto [downloader, assets] : mapping) EXPECT_EQ(MapFileDownloaderStatusCode(downloader), assets) << downloader;
    // The mapping leaves its own outputs as they are.
    for (auto [downloader, assets] : mapping) EXPECT_EQ(MapFileDownloaderStatusCode(assets), assets);

    // Success covers 200 to 299. A status outside the success and 5xx ranges becomes 400,
    // including 0, the redirect 302 and 600.
    const std::pair<long, int> http[] = {{0, 400},   {199, 400}, {200, 1},   {299, 1},  {302, 400},
                                         {404, 400}, {499, 400}, {500, 500}, {503, 500}, {600, 400}};
    for (auto [status, code] : http) EXPECT_EQ(FileDownloaderStatusCode::FromHttpStatus(status), code) << status;

    // The lookup wants the exact lower-case type: a charset parameter or a capital letter gives no
    // extension.
    const std::pair<const char*, const char*> types[] = {
        {"video/mp4", ".mp4"}, {"text/html", ".html"}, {"image/png", ".png"}, {"image/gif", ".gif"},
        {"image/jpg", ".jpg"}, {"image/jpeg", ".jpg"}, {"text/html; charset=utf-8", ""},
        {"Video/MP4", ""},     {"application/octet-stream", ""}, {"", ""}};
    for (auto [type, extension] : types) EXPECT_EQ(Cache::ExtensionForMimeType(type), extension) << type;
}

}  // namespace
}  // namespace vornix
