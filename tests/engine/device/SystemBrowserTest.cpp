#include "engine/device/SystemBrowser.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/device/DeviceLocale.h"

namespace zumbra {
namespace {

TEST(SystemBrowser, OnlyPlainWebLinksAreOpened) {
    const struct {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://zumbra.example/privacy", true},
        {"HTTP://zumbra.example", true},
        {"https://zumbra.example:8443/a?b=c#d", true},
        {"https://[2001:db8::1]/terms", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://", false},
        {"https:///path", false},
        {"https://user:secret@zumbra.example/", false},
        {"https://zumbra.example/a b", false},
        {"https://zumbra.example/\n", false},
        {"https://zumbra.example:port/", false},
        {"zumbra.example/privacy", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(SystemBrowser::IsWebUrl(c.url), c.ok) << c.url;
}

TEST(SystemBrowser, RecordModeKeepsTheLinksWithoutStartingABrowser) {
    SystemBrowser::ClearOpened();
    ASSERT_EQ(SystemBrowser::mode(), SystemBrowser::Mode::Record);
    EXPECT_TRUE(SystemBrowser::OpenURL("https://zumbra.example/terms"));
    EXPECT_FALSE(SystemBrowser::OpenURL("ftp://zumbra.example/terms"));
    EXPECT_EQ(SystemBrowser::Opened(), std::vector<std::string>{"https://zumbra.example/terms"});
    SystemBrowser::ClearOpened();
}

TEST(DeviceLocale, ParsesLocaleNames) {
    const struct {
        const char* text;
        std::optional<LocaleId> id;
    } cases[] = {
        {"de_DE.UTF-8", LocaleId{"de", "DE"}},
        {"de-de", LocaleId{"de", "DE"}},
        {"fr", LocaleId{"fr", ""}},
        {"EN_us@euro", LocaleId{"en", "US"}},
        {"zh-Hans-CN", LocaleId{"zh", "CN"}},
        {"es-419", LocaleId{"es", "419"}},
        {"C", std::nullopt},
        {"POSIX", std::nullopt},
        {"C.UTF-8", std::nullopt},
        {"", std::nullopt},
        {"d", std::nullopt},
        {"de_", std::nullopt},
        {"de DE", std::nullopt},
        {"de-DE-x", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(DeviceLocale::Parse(c.text), c.id) << c.text;
    EXPECT_TRUE(DeviceLocale::IsRegionCode("DE"));
    EXPECT_FALSE(DeviceLocale::IsRegionCode("XX"));
    EXPECT_FALSE(DeviceLocale::IsRegionCode("de"));
}

TEST(DeviceLocale, TheEnvironmentInPosixOrderUnlessOverridden) {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i)
        if (const char* v = std::getenv(names[i])) saved[i] = v;
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", "fr_CA.UTF-8", 1);
    EXPECT_EQ(DeviceLocale::Default(), (LocaleId{"fr", "CA"}));
    EXPECT_EQ(DeviceLocale::CurrentRegion(), "CA");
    ::setenv("LC_ALL", "C", 1);
    EXPECT_EQ(DeviceLocale::Default(), std::nullopt) << "LC_ALL wins, and C is no locale";
    EXPECT_EQ(DeviceLocale::CurrentRegion(), "US");
    EXPECT_TRUE(DeviceLocale::SetOverride("de-AT"));
    EXPECT_EQ(DeviceLocale::Default(), (LocaleId{"de", "AT"}));
    EXPECT_FALSE(DeviceLocale::SetOverride("not a locale"));
    EXPECT_EQ(DeviceLocale::Default(), (LocaleId{"de", "AT"})) << "a bad override changes nothing";
    EXPECT_TRUE(DeviceLocale::SetOverride(std::nullopt));
    for (int i = 0; i < 3; ++i) {
        if (saved[i])
            ::setenv(names[i], saved[i]->c_str(), 1);
        else
            ::unsetenv(names[i]);
    }
}

}  // namespace
}  // namespace zumbra
