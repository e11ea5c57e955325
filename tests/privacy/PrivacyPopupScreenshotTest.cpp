// The privacy popup as the player sees it on the first start, drawn in an offscreen window.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/ConsentTestSupport.h"
#include "support/GoldenImage.h"

namespace vornix::testing {
namespace {

Json ShippedConfig() {
    std::ifstream in(std::filesystem::path(ZUMBRA_CONTENT_DIR) / "Core" / "config.json");
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
}

TEST_F(ConsentTest, ThePrivacyPopupOnTheFirstStart) {
    std::string skip;
    auto platform = zumbra::testing::OffscreenPlatform(*engine, skip);
    if (!platform) GTEST_SKIP() << skip;
    zumbra::PrivacyPopupPlugin::SetPlayer(zumbra::PopupPlayer::Interactive());
    StartCore(ShippedConfig());
    ASSERT_TRUE(zumbra::PrivacyPopupPlugin::IsShowing());
    zumbra::PrivacyPopupPlugin::TryDismiss();  // with the cancel message, so it is checked too
    for (int i = 0; i < 3; ++i) platform->Frame(1.0f / 60.0f);
    zumbra::testing::ExpectMatchesGolden(*platform, "privacy_popup");
}

}  // namespace
}  // namespace vornix::testing
