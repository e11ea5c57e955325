// The consent service as the cross-promotion connector reads it.
#include <gtest/gtest.h>

#include "framework/crosspromo/ICrossPromoConsent.h"
#include "support/ConsentTestSupport.h"

namespace vornix::testing {
namespace {

// The connector reads consent through its own enums, so this checks that a status and a change
// both arrive translated.
TEST_F(ConsentTest, TheCrossPromotionViewForwardsStatusesAndChanges) {
    // Analytics starts as Denied. The popup still opens for the undecided types and is shown with
    // all of its types, so accepting turns Analytics from Denied to Granted.
    store.SetInt(SettingsConsentStatusData::Key(ConsentType::Analytics), 2);
    auto service = StartCore(Json{{"consent", GameConsentNode()}, {"core.default_pp_screen", PopupNode()}});
    auto view = Core::GetService<ICrossPromoConsent>();
    ASSERT_NE(view, nullptr) << "made with the consent service";
    EXPECT_EQ(view->GetConsentStatus(ICrossPromoConsent::Type::Analytics),
              ICrossPromoConsent::Status::Denied);
    std::vector<std::pair<int, ICrossPromoConsent::Status>> changes;
    view->ConsentStatusChanged.Subscribe(
        [&](int type, ICrossPromoConsent::Status s) { changes.emplace_back(type, s); });
    zumbra::PrivacyPopupPlugin::Accept();
    Frames(3);
    EXPECT_EQ(view->GetConsentStatus(ICrossPromoConsent::Type::Analytics),
              ICrossPromoConsent::Status::Granted);
    // The event passes the type as a plain integer, and 2 is Analytics. Other types change too, so
    // the pair is searched for.
    EXPECT_NE(
        std::find(changes.begin(), changes.end(), std::make_pair(2, ICrossPromoConsent::Status::Granted)),
        changes.end());
    Core::Deinitialize();
    EXPECT_EQ(service->ConsentStatusChanged.size(), 0u) << "the view stops listening when the core stops";
}

}  // namespace
}  // namespace vornix::testing
