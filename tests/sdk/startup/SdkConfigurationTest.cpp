// The SDK's local configuration (property lists), its remote values and the version compare of
// review mode.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>
#include <locale>
#include <string>

#include "engine/core/EngineContext.h"
#include "sdk/Helpers.h"
#include "sdk/remote/FirebaseRemoteConfig.h"
#include "sdk/startup/OrvSDK.h"
#include "sdk/startup/PropertyList.h"

namespace zumbra::sdk {
namespace {

// Checks how configuration reaches the SDK as plain texts, from property lists on disk and from
// fetched remote values, and how versions are shortened for comparison. This sample holds one
// entry of each kind the parser must turn into text, and the first test feeds it through both the
// XML and the binary form. The remote tests push JSON into a FirebaseRemoteConfig instance and
// read it back through the class's static getters and the Helpers functions, which fall back to a
// caller's default.
const char* kConfigXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>ads_mediation</key><string>MP</string>
  <key>initialize_after_remote_config</key><true/>
  <key>deeplink_wait_time</key><real>2.5</real>
  <key>count</key><integer>7</integer>
  <key>list</key><array><string>a</string></array>
</dict></plist>)";

TEST(SdkPropertyList, XmlAndBinaryReadTheSame) {
    auto xml = ParsePropertyList(kConfigXml);
    ASSERT_TRUE(xml);
    // Values lose their type: true becomes "TRUE" and the real 2.5 becomes "2.5". An array has no
    // text form here, yet its key stays with an empty value.
    const PropertyListValues expected{{"ads_mediation", "MP"}, {"initialize_after_remote_config", "TRUE"},
                                      {"deeplink_wait_time", "2.5"}, {"count", "7"}, {"list", ""}};
    EXPECT_EQ(*xml, expected);

    // The binary form is made from the same XML by libplist, so any difference in the result comes
    // from the parser and not from the data.
    plist_t root = nullptr;
    plist_from_xml(kConfigXml, std::uint32_t(std::string(kConfigXml).size()), &root);
    ASSERT_NE(root, nullptr);
    char* bin = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root, &bin, &length);
    plist_free(root);
    ASSERT_NE(bin, nullptr);
    // Copied with its explicit length because binary data may contain zero bytes, which would cut
    // a C string short. The copy must come before the library's buffer is freed.
    const std::string binary(bin, length);
    plist_to_bin_free(bin);
    // A search limited to position 0 is a prefix test. It makes sure the second parse really gets
    // the binary format.
    ASSERT_EQ(binary.rfind("bplist", 0), 0u);
    auto fromBinary = ParsePropertyList(binary);
    ASSERT_TRUE(fromBinary);
    EXPECT_EQ(*fromBinary, expected);
}

TEST(SdkPropertyList, AnythingButADictionaryIsNoConfiguration) {
    // Covers text that is no property list, well-formed lists whose root is an array or a string,
    // and a binary header followed by a broken body.
    for (const char* text : {"", "not a plist", "<plist><array><string>a</string></array></plist>",
                             "<plist version=\"1.0\"><string>x</string></plist>", "bplist00garbage"}) {
        EXPECT_FALSE(ParsePropertyList(text)) << text;
    }
    std::string error;
    EXPECT_FALSE(ReadPropertyListFile("/nonexistent/AndroidConfiguration.plist", &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST(SdkPropertyList, TheShippedConfigurationReads) {
    std::string error;
    auto config = ReadPropertyListFile(std::string(ZUMBRA_CONTENT_DIR) + "/Android/AndroidConfiguration.plist", &error);
    ASSERT_TRUE(config) << error;
    for (const char* key : {"appId", "ads_mediation", "IronSource_id", "AppsFlyer_appId", "AppsFlyer_devKey",
                            "Facebook_appId", "MoPub_rewarded", "MoPub_interstitial", "MoPub_banner"})
        EXPECT_FALSE((*config)[key].empty()) << key;
}

// GoogleTest builds a new fixture for each test. The context is declared first, so it exists
// before the remote config is constructed and is destroyed after it.
class SdkRemoteValues : public ::testing::Test {
protected:
    EngineContext context;
    FirebaseRemoteConfig remote;
};

TEST_F(SdkRemoteValues, EmptyBeforeTheFirstFetch) {
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("TUTORIAL_ISLANDS_COUNT"), "");
    EXPECT_EQ(Helpers::GetRemoteParameterInt("TUTORIAL_ISLANDS_COUNT", 4), 4);
    EXPECT_FALSE(FirebaseRemoteConfig::FirebaseConfigFetched());
    EXPECT_EQ(FirebaseRemoteConfig::source(), "");
}

TEST_F(SdkRemoteValues, AJsonObjectsMembersBecomeTexts) {
    int ok = 0;
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent().Subscribe([&] { ++ok; });
    // Strings arrive without their quotes, while a nested object is written back as compact JSON,
    // so the space after the colon in D is gone.
    remote.ConfigJsonReceiver(R"({"A": 1, "B": "x", "C": true, "D": {"exitPrice": 3}, "E": 2.5})");
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("A"), "1");
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("B"), "x");
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("C"), "true");
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("D"), R"({"exitPrice":3})");
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("E"), "2.5");
    EXPECT_TRUE(FirebaseRemoteConfig::FirebaseConfigReady());
    EXPECT_EQ(FirebaseRemoteConfig::source(), "json");
}

TEST_F(SdkRemoteValues, ATextThatIsNoObjectKeepsTheValuesAndFailsTheFetch) {
    remote.ConfigJsonReceiver(R"({"KEEP": "yes"})");
    int ok = 0, failed = 0;
    // Subscribed after the good fetch above, so ok stays 0 unless one of the bad texts is taken as
    // a success.
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent().Subscribe([&] { ++ok; });
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent().Subscribe([&] { ++failed; });
    // The empty text and "{broken" do not parse; the other four are valid JSON but not objects.
    // Each raises one failure, hence 6 in the end.
    for (const char* text : {"", "[1, 2]", "\"text\"", "{broken", "null", "7"}) {
        SCOPED_TRACE(text);
        remote.ConfigJsonReceiver(text);
        EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("KEEP"), "yes");
    }
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(failed, 6);
}

// Values are not merged: REVIEW_MODE is missing from the second object, so it reads as empty
// instead of keeping "1.4".
TEST_F(SdkRemoteValues, ALaterFetchReplacesTheWholeSet) {
    remote.ConfigJsonReceiver(R"({"REVIEW_MODE": "1.4", "A": "1"})");
    remote.ConfigJsonReceiver(R"({"A": "2"})");
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("A"), "2");
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("REVIEW_MODE"), "");
}

TEST_F(SdkRemoteValues, AnInitialisationFailureIsAFailedFetchOnce) {
    int failed = 0, initFailed = 0;
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent().Subscribe([&] { ++failed; });
    FirebaseRemoteConfig::FirebaseRemoteConfigInitializedFailEvent().Subscribe([&] { ++initFailed; });
    remote.OnInitializeFailed();
    // Fetched means that the attempt is over, whatever its result, while Ready also needs values.
    // Code waiting on Fetched is thus released by a failure too.
    EXPECT_TRUE(FirebaseRemoteConfig::FirebaseConfigFetched());
    EXPECT_FALSE(FirebaseRemoteConfig::FirebaseConfigReady());
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(initFailed, 0);
}

TEST_F(SdkRemoteValues, NumbersThatDoNotFitOrParseGiveTheDefault) {
    // BIG and SMALL lie one beyond the 32-bit limits and MAX exactly on the upper one. HUGE
    // exceeds the float range, which ends near 3.4e38.
    FirebaseRemoteConfig::SetFetchedValues({{"BIG", "2147483648"}, {"SMALL", "-2147483649"}, {"MAX", "2147483647"},
                                            {"HUGE", "1e40"}, {"F", "2.5"}, {"G", "1,234.5"}});
    EXPECT_EQ(Helpers::GetRemoteParameterInt("BIG", 4), 4);
    EXPECT_EQ(Helpers::GetRemoteParameterInt("SMALL", 4), 4);
    EXPECT_EQ(Helpers::GetRemoteParameterInt("MAX", 4), 2147483647);
    EXPECT_EQ(Helpers::GetRemoteParameterFloat("HUGE", 1.0f), 1.0f);

    // A system locale whose decimal mark is ',' changes nothing.
    struct CommaDecimal : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        // The character with value 3 asks for groups of three digits, so this locale would write
        // 1234.5 as "1.234,5", with both marks swapped.
        std::string do_grouping() const override { return "\3"; }
    };
    // The locale takes ownership of the new facet and deletes it with its last user. The global
    // locale affects the whole process, so it is restored right after the two reads, before
    // anything is checked.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    const float f = Helpers::GetRemoteParameterFloat("F", 0.0f);
    const float g = Helpers::GetRemoteParameterFloat("G", 0.0f);
    std::locale::global(previous);
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(g, 1234.5f);
}

TEST(SdkReviewMode, VersionsAreComparedByTheirFirstTwoPieces) {
    struct Case {
        const char* version;
        const char* shortened;
    };
    // Missing pieces are not filled in, so "1" stays "1". The text ".." splits into empty pieces,
    // and joining the first two leaves a single dot.
    const Case cases[] = {{"1.2.3", "1.2"}, {"1.2", "1.2"}, {"2.1.7", "2.1"}, {"2.10.0", "2.10"},
                          {"1", "1"},       {"1.2.3.4", "1.2"}, {"", ""}, {"..", "."}};
    for (const Case& c : cases) EXPECT_EQ(ShortenVersion(c.version), c.shortened) << c.version;
    // Pieces are compared whole: cutting after three characters would turn both versions into
    // "2.1" and make them look equal.
    EXPECT_NE(ShortenVersion("2.1.7"), ShortenVersion("2.10.0"));
}

}  // namespace
}  // namespace zumbra::sdk
