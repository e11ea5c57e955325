/*
 * Drives the consent service from core start to stored status, with the popup plugin or scripted
 * views answering for the player. A request passes from the service to its configured views, and
 * the outcome is checked through change events, stored integers, save counts and log lines.
 * StartCore already begins the automatic request, so stored statuses, the device's ad tracking
 * setting and view classes have to be in place before it. Record then collects events from that
 * point on, and Frames lets pending work finish before anything is compared. A few tests use
 * ConsentStatusController or SettingsConsentStatusData directly, without starting a core.
 */
#include <gtest/gtest.h>

#include "privacy/ConsentService.h"
#include "privacy/ConsentStatusController.h"
#include "support/ConsentTestSupport.h"

namespace vornix::testing {
namespace {

using zumbra::PrivacyPopupPlugin;

// The four types the privacy popup can ask for, 1 + 2 + 4 + 16 = 23 as a number.
// AdvertisingIdentifier (8) is left out because the platform decides it, not the player.
constexpr ConsentType kPopupTypes = ConsentType::PrivacyPolicy | ConsentType::Analytics |
                                    ConsentType::Profiling | ConsentType::Over16YearsOld;

// Two nodes are needed: one maps consent types to views, the other holds the settings of the popup
// that the privacy view opens.
Json GameConfig() {
    return Json{{"consent", GameConsentNode()}, {"core.default_pp_screen", PopupNode()}};
}

// Covers the whole path of one request: shown at start, left open, accepted, then applied, saved
// and logged.
TEST_F(ConsentTest, FirstStartShowsThePopupAndAcceptingGrantsTheFourTypesInPriorityOrder) {
    auto service = StartCore(GameConfig());
    ASSERT_NE(service, nullptr) << "the core creates the consent service by its type name";
    // The reference stays live, so later checks see events that arrive after this line. Changes
    // raised during StartCore come too early to be recorded.
    auto& events = Record(*service);
    EXPECT_TRUE(PrivacyPopupPlugin::IsShowing()) << "asked at core start, before any frame";
    // Nobody answers during these frames, so the popup has to stay up and nothing may be stored or
    // raised on the way.
    Frames(5);
    EXPECT_TRUE(PrivacyPopupPlugin::IsShowing());
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(HasStored(ConsentType::PrivacyPolicy));

    PrivacyPopupPlugin::Accept();
    // Accept only closes the popup. The waiting request needs frames to resume, apply the answer
    // and save.
    Frames(3);
    EXPECT_FALSE(PrivacyPopupPlugin::IsShowing());
    EXPECT_EQ(events, States({{ConsentType::PrivacyPolicy, ConsentStatus::Granted},
                              {ConsentType::Analytics, ConsentStatus::Granted},
                              {ConsentType::Profiling, ConsentStatus::Granted},
                              {ConsentType::Over16YearsOld, ConsentStatus::Granted}}));
    // Four statuses changed but the store is saved once, because saving belongs to the request and
    // not to the single type.
    EXPECT_EQ(CountingStatusData::saves, 1);
    for (ConsentType t : {ConsentType::PrivacyPolicy, ConsentType::Analytics, ConsentType::Profiling,
                          ConsentType::Over16YearsOld}) {
        // The store holds statuses as integers: 1 is Granted, 2 is Denied, and a type without a
        // decision has no key.
        EXPECT_EQ(Stored(t), 1) << ToString(t);
        EXPECT_EQ(service->GetConsentStatus(t), ConsentStatus::Granted);
    }
    // The desktop has no advertising identifier: Denied, cached.
    EXPECT_EQ(Stored(ConsentType::AdvertisingIdentifier), 2);
    EXPECT_EQ(service->GetConsentStatus(ConsentType::AdvertisingIdentifier), ConsentStatus::Denied);
    EXPECT_EQ(engine->FindObject("core_default_pp_tos_view"), nullptr)
        << "the receiver goes with the showing";

    EXPECT_EQ(log->Count(Severity::Info, "ConsentService AskForConsentAutomatically"), 1);
    // Count has to match whole messages here: this text is also the beginning of the result
    // message checked next, so matching by substring would give 2 instead of 1.
    EXPECT_EQ(log->Count(Severity::Info,
                         "ConsentService AskForConsentAsync for type PrivacyPolicy, Analytics, Profiling, "
                         "Over16YearsOld using view vornix.PrivacyPolicyView."),
              1);
    EXPECT_EQ(
        log->Count(Severity::Info,
                   "ConsentService AskForConsentAsync for type PrivacyPolicy, Analytics, Profiling, "
                   "Over16YearsOld using view vornix.PrivacyPolicyView. Result is \nPrivacyPolicy : Granted\n"
                   "Analytics : Granted\nProfiling : Granted\nOver16YearsOld : Granted"),
        1);
    EXPECT_EQ(log->Count(
                  Severity::Info,
                  "ConsentService ApplyConsentStatusChange consent type 'Over16YearsOld' status changed from "
                  "'Unknown' to 'Granted'."),
              1);
}

// With no type left Unknown, the automatic request has nothing to ask, so no view is opened and no
// save follows.
TEST_F(ConsentTest, SecondStartWithEverythingDecidedShowsNothingAndRaisesNothing) {
    for (ConsentType t : kSingleConsentTypes) store.SetInt(SettingsConsentStatusData::Key(t), 1);
    // Overwrites the 1 from the loop so that the cached value agrees with the Limited setting
    // below. The platform's answer is then Denied over Denied, which is no change and raises no
    // event.
    store.SetInt(SettingsConsentStatusData::Key(ConsentType::AdvertisingIdentifier), 2);
    zumbra::AdvertisingIdentifierQuery::SetDeviceSetting(zumbra::AdTracking::Limited);
    auto service = StartCore(GameConfig());
    auto& events = Record(*service);
    Frames(10);
    EXPECT_EQ(PrivacyPopupPlugin::timesShown(), 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(CountingStatusData::saves, 0);
    EXPECT_EQ(log->CountContaining("using view"), 0);
}

TEST_F(ConsentTest, UndecidedTypesAreAskedAgainOnTheNextStart) {
    PrivacyPopupPlugin::SetPlayer(zumbra::PopupPlayer::Never());
    StartCore(GameConfig());
    Frames(3);
    // The showing is counted although it was never answered, and an unanswered showing leaves no
    // key behind. That missing key is what makes the next start ask again.
    EXPECT_EQ(PrivacyPopupPlugin::timesShown(), 1);

    // The player quits without answering, and starts the game again.
    Core::Deinitialize();
    // The core is stopped before its engine context is dropped, and the second run then gets a
    // context of its own.
    engine.reset();
    {
        zumbra::EngineContext nextRun;
        StartRun();
        // The player is set again for the new run, before StartCore, because the popup already
        // opens during start.
        PrivacyPopupPlugin::SetPlayer(zumbra::PopupPlayer::Never());
        StartCore(GameConfig());
        Frames(3);
        // The count is 1 and not 2, since showings are counted anew in the new engine context.
        EXPECT_EQ(PrivacyPopupPlugin::timesShown(), 1);
        EXPECT_TRUE(PrivacyPopupPlugin::IsShowing());
        EXPECT_FALSE(HasStored(ConsentType::PrivacyPolicy));
        // Has to happen inside the block: nextRun is destroyed at the closing brace, and the core
        // must be down by then.
        Core::Deinitialize();
        engine.reset();
    }
}

// A status belongs to a single type, so a mask gets Unknown and a warning instead of some combined
// answer.
TEST_F(ConsentTest, GetConsentStatusOfAMaskWarnsAndAnswersUnknown) {
    // Both types are Granted on their own. Unknown for their mask therefore shows that the mask
    // was refused, not that a status was missing.
    store.SetInt(SettingsConsentStatusData::Key(ConsentType::PrivacyPolicy), 1);
    store.SetInt(SettingsConsentStatusData::Key(ConsentType::Analytics), 1);
    PrivacyPopupPlugin::SetPlayer(zumbra::PopupPlayer::Never());
    auto service = StartCore(GameConfig());
    const struct {
        ConsentType type;
        const char* shown;
    } cases[] = {{ConsentType::PrivacyPolicy | ConsentType::Analytics, "PrivacyPolicy, Analytics"},
                 {ConsentType::None, "None"},
                 {ConsentType::All, "All"}};
    // None and All are refused in the same way as a real combination. The warning contains the
    // printed type twice, so both places are built from the same text.
    for (const auto& c : cases) {
        EXPECT_EQ(service->GetConsentStatus(c.type), ConsentStatus::Unknown) << c.shown;
        const std::string warning = std::string("ConsentService GetConsentStatus invalid '") + c.shown +
                                    "'. GetConsentStatus method does not support '" + c.shown +
                                    "' parameter in form of bitmask.";
        EXPECT_EQ(log->Count(Severity::Warning, warning), 1) << warning;
    }
    EXPECT_EQ(service->GetConsentStatus(ConsentType::PrivacyPolicy), ConsentStatus::Granted);
}

// The configured mask is 31 and the view supports 23, which leaves 31 & ~23 = 8,
// AdvertisingIdentifier, as the unsupported type named in the error.
TEST_F(ConsentTest, AViewThatDoesNotCoverItsTypesFailsTheRequestAndStoresNothing) {
    // The privacy view cannot ask for the advertising identifier.
    Json config{{"consent", ConsentNode({{31, "vornix.PrivacyPolicyView"}})},
                {"core.default_pp_screen", PopupNode()}};
    auto service = StartCore(config);
    auto& events = Record(*service);
    Frames(3);
    const std::string error =
        "ConsentService AskForConsentAsync 'vornix.PrivacyPolicyView' does not support consent types "
        "'AdvertisingIdentifier'. Asking for consent type 'PrivacyPolicy, Analytics, Profiling, "
        "Over16YearsOld' "
        "failed. Fix configuration in 'ConsentConfigNode'.";
    EXPECT_EQ(log->Count(Severity::Error, error), 1) << "the automatic request at start";

    // Analytics is supported by the view, yet the request fails: the check compares the view's
    // whole configured mask, not just the types being asked for.
    auto result = Await(service->AskForConsentAsync(ConsentType::Analytics));
    EXPECT_EQ(result.Error(), "Configuration error. Invalid consent type for view.");
    // A failed result has no state list at all, which is different from an empty list. Callers
    // have to check for the error before reading the states.
    EXPECT_FALSE(result.ConsentsStates());
    EXPECT_EQ(PrivacyPopupPlugin::timesShown(), 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(CountingStatusData::saves, 0);
    for (ConsentType t : {ConsentType::PrivacyPolicy, ConsentType::Analytics, ConsentType::Profiling,
                          ConsentType::Over16YearsOld})
        EXPECT_FALSE(HasStored(t)) << ToString(t);
}

// Record is called before the first frame, so the change from Unknown to Denied is caught. It
// counts as a change although no view was involved.
TEST_F(ConsentTest, LimitedAdTrackingStoresDeniedWithOneChangeEvent) {
    zumbra::AdvertisingIdentifierQuery::SetDeviceSetting(zumbra::AdTracking::Limited);
    PrivacyPopupPlugin::SetPlayer(zumbra::PopupPlayer::Never());
    auto service = StartCore(GameConfig());
    auto& events = Record(*service);
    EXPECT_EQ(service->GetConsentStatus(ConsentType::AdvertisingIdentifier), ConsentStatus::Unknown)
        << "the platform answers at the next frame";
    Frames(5);
    EXPECT_EQ(Stored(ConsentType::AdvertisingIdentifier), 2);
    EXPECT_EQ(events, States({{ConsentType::AdvertisingIdentifier, ConsentStatus::Denied}}));
    EXPECT_EQ(service->GetConsentStatus(ConsentType::AdvertisingIdentifier), ConsentStatus::Denied);
    EXPECT_TRUE(PrivacyPopupPlugin::IsShowing()) << "the other types are still asked for";
}

// Enabled is the one setting that grants. Limited and Unavailable both end as Denied, so the
// stored status does not tell them apart.
TEST_F(ConsentTest, AdTrackingSettingDecidesTheAdvertisingIdentifierStatus) {
    const struct {
        zumbra::AdTracking setting;
        ConsentStatus status;
    } cases[] = {{zumbra::AdTracking::Enabled, ConsentStatus::Granted},
                 {zumbra::AdTracking::Limited, ConsentStatus::Denied},
                 {zumbra::AdTracking::Unavailable, ConsentStatus::Denied}};
    for (const auto& c : cases) {
        // Without clearing, a pass would begin with the status cached by the pass before it, and a
        // wrong answer could go unnoticed.
        store.DeleteAll();
        zumbra::AdvertisingIdentifierQuery::SetDeviceSetting(c.setting);
        ConsentStatusController controller(CountingStatusData::kTypeName);
        // The controller asks the platform when it is built, but the answer can take until a later
        // frame.
        Frames(3);
        EXPECT_EQ(controller.GetConsentStatus(ConsentType::AdvertisingIdentifier), c.status)
            << zumbra::AdvertisingIdentifierQuery::Name(c.setting);
        // Refused whatever the current status is. In the Enabled pass the value is already Granted
        // and the warning still comes, which is why three passes give three warnings.
        controller.SetConsentStatus(ConsentType::AdvertisingIdentifier, ConsentStatus::Granted);
        EXPECT_EQ(controller.GetConsentStatus(ConsentType::AdvertisingIdentifier), c.status)
            << "the player cannot";
    }
    EXPECT_EQ(
        log->Count(Severity::Warning,
                   "You can't set advertising identifier consent status. This action will have no effect!"),
        3);
}

// The four other types are stored as Granted first, so the start itself opens no popup and the
// explicit request is the only thing under test.
TEST_F(ConsentTest, AskingForTheAdvertisingIdentifierChangesNothing) {
    for (ConsentType t : {ConsentType::PrivacyPolicy, ConsentType::Analytics, ConsentType::Profiling,
                          ConsentType::Over16YearsOld})
        store.SetInt(SettingsConsentStatusData::Key(t), 1);
    zumbra::AdvertisingIdentifierQuery::SetDeviceSetting(zumbra::AdTracking::Enabled);
    auto service = StartCore(GameConfig());
    // These frames run before Record on purpose: the platform's change from Unknown to Granted
    // happens here and must not appear among the events of the request.
    Frames(3);
    auto& events = Record(*service);
    auto result = Await(service->AskForConsentAsync(ConsentType::AdvertisingIdentifier));
    // The request succeeds and reports the status the platform already gave. Nothing differs from
    // the stored value, so there is no event and no save.
    EXPECT_EQ(result.ConsentsStates(),
              States({{ConsentType::AdvertisingIdentifier, ConsentStatus::Granted}}));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(CountingStatusData::saves, 0);
}

// One type without a view fails the whole request. Analytics has a view under mask 23 but is not
// asked for either, and the error names just the unsupported type.
TEST_F(ConsentTest, AskingForATypeWithoutAViewIsAnError) {
    // The third value switches off asking at start, so a popup could come only from the explicit
    // request.
    Json config{{"consent", ConsentNode({{23, "vornix.PrivacyPolicyView", false}})}};
    auto service = StartCore(config);
    auto result =
        Await(service->AskForConsentAsync(ConsentType::AdvertisingIdentifier | ConsentType::Analytics));
    EXPECT_EQ(result.Error(), "Unable to ask for consent. Unsupported consent type.");
    EXPECT_EQ(
        log->Count(
            Severity::Error,
            "ConsentService AskForConsentAsync unable to ask for consent of type 'AdvertisingIdentifier'. "
            "Supported consent types are 'PrivacyPolicy, Analytics, Profiling, Over16YearsOld'. Configure "
            "consent views for missing types in 'ConsentConfigNode'."),
        1);
    EXPECT_EQ(PrivacyPopupPlugin::timesShown(), 0) << "not automatic";
}

// Checks how five configured entries become three views, and then how the automatic request walks
// through them.
TEST_F(ConsentTest, ViewsAreShownOneAfterTheOtherInPriorityOrder) {
    // View classes are looked up by name when the core starts, so they have to be registered
    // before StartCore.
    ScriptedView::Register("test.AgeGate");
    ScriptedView::Register("test.Tracking");
    ScriptedView::Register("test.Policy");
    // Listed out of order, and one class named twice with different types.
    Json config{{"consent", ConsentNode({{16, "test.AgeGate"},
                                         {8, "test.Tracking"},
                                         {1, "test.Policy"},
                                         {2, "test.Policy", false},
                                         {4, ""}})}};
    auto service = StartCore(config);
    // The list of views is not part of the service interface, hence the cast to the concrete
    // class.
    auto* consent = dynamic_cast<ConsentService*>(service.get());
    ASSERT_NE(consent, nullptr);
    ASSERT_EQ(consent->consentViewsInfo().size(), 3u);
    EXPECT_EQ(consent->consentViewsInfo()[0].consentViewTypeName, "test.Policy");
    // Entries 1 and 2 name the same class and are merged into one view with mask 3, so the player
    // sees one screen for both types.
    EXPECT_EQ(consent->consentViewsInfo()[0].consentType,
              ConsentType::PrivacyPolicy | ConsentType::Analytics);
    // The order comes from the priority list and not from the bit values: Over16YearsOld (16)
    // ranks before AdvertisingIdentifier (8).
    EXPECT_EQ(consent->consentViewsInfo()[1].consentViewTypeName, "test.AgeGate");
    EXPECT_EQ(consent->consentViewsInfo()[2].consentViewTypeName, "test.Tracking");
    // The entry for type 4 has no view name, which leaves 1 + 2 + 8 + 16 = 27, or 31 without 4.
    EXPECT_EQ(consent->supportedConsentTypes(), ConsentType::All & ~ConsentType::Profiling)
        << "a configuration without a view name is skipped, type and all";

    auto& events = Record(*service);
    Frames(10);
    // Automatic: policy (only PrivacyPolicy is automatic, but the view is shown with all of its types), the
    // age gate; the tracking view only while the identifier is Unknown (the desktop answered Denied).
    ASSERT_EQ(ScriptedView::showings.size(), 2u);
    EXPECT_EQ(ScriptedView::showings[0].view, "test.Policy");
    EXPECT_EQ(ScriptedView::showings[0].states, States({{ConsentType::PrivacyPolicy, ConsentStatus::Unknown},
                                                        {ConsentType::Analytics, ConsentStatus::Unknown}}));
    EXPECT_EQ(ScriptedView::showings[1].view, "test.AgeGate");
    // Views are made when they are shown, so the unused tracking view is never constructed.
    EXPECT_EQ(ScriptedView::made, 2);
    // No answer function is set in this test, and the scripted view then denies whatever it is
    // shown.
    EXPECT_EQ(events, States({{ConsentType::PrivacyPolicy, ConsentStatus::Denied},
                              {ConsentType::Analytics, ConsentStatus::Denied},
                              {ConsentType::Over16YearsOld, ConsentStatus::Denied}}));
    EXPECT_EQ(CountingStatusData::saves, 1) << "one save for the whole request";
}

// Answers are held until the last view has finished. An error in a later view throws away the
// earlier ones, so a request is applied as a whole or not at all.
TEST_F(ConsentTest, AViewErrorDropsWhatEarlierViewsAnswered) {
    ScriptedView::Register("test.Policy");
    ScriptedView::Register("test.AgeGate");
    // The policy view grants all it is shown, and the age gate fails. A string makes an error
    // result, a list of states makes a successful one.
    ScriptedView::answer = [](const std::string& view, const std::vector<ConsentState>& states) {
        if (view == "test.AgeGate") return ConsentViewResult(std::string("the player left"));
        std::vector<ConsentState> granted;
        for (auto& s : states) granted.push_back({s.ConsentType, ConsentStatus::Granted});
        return ConsentViewResult(granted);
    };
    Json config{{"consent", ConsentNode({{1, "test.Policy", false}, {16, "test.AgeGate", false}})}};
    auto service = StartCore(config);
    auto& events = Record(*service);
    auto result =
        Await(service->AskForConsentAsync(ConsentType::PrivacyPolicy | ConsentType::Over16YearsOld));
    EXPECT_EQ(result.Error(), "the player left");
    // Both views were shown, the granting one first, so there really was an answer to drop.
    EXPECT_EQ(ScriptedView::showings.size(), 2u);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(HasStored(ConsentType::PrivacyPolicy));
    EXPECT_EQ(
        log->Count(
            Severity::Info,
            "ConsentService AskForConsentAsync for type Over16YearsOld using view test.AgeGate. Result is "
            "an error: 'the player left'."),
        1);
}

// An exception is not turned into an error result. It travels through the request and comes out
// where the caller awaits it, with nothing stored.
TEST_F(ConsentTest, AnExceptionInsideARequestFailsItsAwaitable) {
    ScriptedView::Register("test.Policy");
    // The return type has to be written out: a body that only throws would be deduced as void,
    // which does not fit the answer's signature.
    ScriptedView::answer = [](const std::string&, const std::vector<ConsentState>&) -> ConsentViewResult {
        throw std::runtime_error("view broke");
    };
    auto service = StartCore(Json{{"consent", ConsentNode({{1, "test.Policy", false}})}});
    try {
        Await(service->AskForConsentAsync(ConsentType::PrivacyPolicy));
        // Reached only if nothing was thrown. Without it the test would pass when the exception
        // got lost.
        FAIL() << "expected the view's exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "view broke");
    }
    EXPECT_FALSE(HasStored(ConsentType::PrivacyPolicy));
}

// Setting a status directly splits the mask and writes each type to the store at once, but raises
// no event and does not save. Whoever calls it has to save separately.
TEST_F(ConsentTest, SetConsentStatusSetsEveryTypeOfTheMaskQuietly) {
    auto service = StartCore(Json{{"consent", ConsentNode({})}});
    auto& events = Record(*service);
    service->SetConsentStatus(ConsentType::Analytics | ConsentType::Profiling, ConsentStatus::Denied);
    EXPECT_EQ(Stored(ConsentType::Analytics), 2);
    EXPECT_EQ(Stored(ConsentType::Profiling), 2);
    EXPECT_FALSE(HasStored(ConsentType::PrivacyPolicy));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(CountingStatusData::saves, 0);
}

// The management view is named apart from the list of views, so it opens even though no type has a
// view of its own.
TEST_F(ConsentTest, ConsentManagementShowsAllTypesAndAppliesTheAnswer) {
    ScriptedView::Register("test.Manager");
    auto service =
        StartCore(Json{{"consent", ConsentNode({}, CountingStatusData::kTypeName, "test.Manager")}});
    auto& events = Record(*service);
    // States arrive in priority order, so index 1 is the second type. The other four go back
    // unchanged.
    ScriptedView::answer = [](const std::string&, const std::vector<ConsentState>& states) {
        auto out = states;
        out[1].ConsentStatus = ConsentStatus::Granted;  // Analytics
        return ConsentViewResult(out);
    };
    auto result = Await(service->OpenConsentManagementAsync());
    ASSERT_FALSE(result.HasError());
    ASSERT_EQ(ScriptedView::showings.size(), 1u);
    EXPECT_EQ(ScriptedView::showings[0].states.size(), 5u);
    // Five states were returned and one event is raised, because a status equal to the current one
    // is not a change.
    EXPECT_EQ(events, States({{ConsentType::Analytics, ConsentStatus::Granted}}));
    EXPECT_EQ(CountingStatusData::saves, 1);

    // The running core is stopped before a second one is started with another configuration, this
    // time without a management view.
    Core::Deinitialize();
    auto plain = StartCore(Json{{"consent", ConsentNode({})}});
    EXPECT_EQ(Await(plain->OpenConsentManagementAsync()).Error(),
              "Configuration consent view is not configured.");
}

// The service is created even when its configuration is unusable, so callers get Unknown or an
// error result instead of a null service.
TEST_F(ConsentTest, MissingOrBrokenConfigurationIsLoggedAndAnswersUnknown) {
    auto service = StartCore(Json::object());
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(log->Count(Severity::Error,
                         "'ConsentConfigNode' is not set up. This is required for ConsentService to work."),
              1);
    EXPECT_EQ(service->GetConsentStatus(ConsentType::Analytics), ConsentStatus::Unknown);
    EXPECT_EQ(Await(service->AskForConsentAsync(ConsentType::Analytics)).Error(),
              "Unable to ask for consent. Unsupported consent type.");
    Core::Deinitialize();

    // Two faults at once: a store type and a view type that are not registered. Each is logged on
    // its own, and neither stops the core from starting.
    service = StartCore(Json{{"consent", ConsentNode({{1, "test.Missing"}}, "test.NoSuchStore")}});
    EXPECT_EQ(log->Count(
                  Severity::Error,
                  "ConsentStatusController could not create instance of 'test.NoSuchStore'. Consent statuses "
                  "won't be saved. Check 'ConsentConfigNode'"),
              1);
    EXPECT_EQ(
        log->Count(Severity::Error,
                   "ConsentService consent view type 'test.Missing' not found. Check 'ConsentConfigNode'."),
        1);
    // Without a store the value has nowhere to go, so it is dropped and the status still reads
    // Unknown.
    service->SetConsentStatus(ConsentType::Analytics, ConsentStatus::Granted);
    EXPECT_EQ(service->GetConsentStatus(ConsentType::Analytics), ConsentStatus::Unknown) << "no store";
}

TEST_F(ConsentTest, WithoutAnAdvertisingIdentifierImplementationTheStatusStaysUnknown) {
    // Has to come before the controller is built, because the constructor looks the implementation
    // up and logs the warning.
    ConsentClassRegistry::Unregister("vornix.PlatformAdvertisingIdentifierStatusData");
    ConsentStatusController controller(CountingStatusData::kTypeName);
    EXPECT_EQ(
        log->Count(
            Severity::Warning,
            "ConsentStatusController could not find implementation of 'IAdvertisingIdentifierStatusData' "
            "for current platform. Status of AdvertisingIdentifier consent will stay Unknown."),
        1);
    EXPECT_EQ(controller.GetConsentStatus(ConsentType::AdvertisingIdentifier), ConsentStatus::Unknown);
    // Saving still succeeds, since the store for the other types does not depend on the platform's
    // implementation.
    EXPECT_EQ(Await(controller.SaveConsentStatuses()), true);
}

// Keys are built from the type's printed name, so renaming a type would orphan the statuses
// players already have stored.
TEST_F(ConsentTest, StoredStatusesUseTheTypeNamesAndReadBadValuesAsUnknown) {
    SettingsConsentStatusData data;
    EXPECT_EQ(SettingsConsentStatusData::Key(ConsentType::Over16YearsOld), "consent_status_Over16YearsOld");
    EXPECT_EQ(data.GetConsentStatus(ConsentType::Profiling), ConsentStatus::Unknown) << "missing key";
    data.SetConsentStatus(ConsentType::Profiling, ConsentStatus::Denied);
    EXPECT_EQ(store.GetInt("consent_status_Profiling"), 2);
    // 7 is no known status. It is read as Unknown, which means the player can be asked again.
    store.SetInt("consent_status_Analytics", 7);
    EXPECT_EQ(data.GetConsentStatus(ConsentType::Analytics), ConsentStatus::Unknown);
    // One warning in total: the bad value causes it, while the missing key read earlier is normal
    // and stays silent.
    EXPECT_EQ(log->CountSeverity(Severity::Warning), 1);
    EXPECT_TRUE(Await(data.SaveConsentStatuses()));
}

// Needs no fixture, since names and priorities are worked out without an engine or a store. A bit
// without a name, such as 64, is printed as its number.
TEST(ConsentTypeNames, SingleTypesMasksAndStatuses) {
    const struct {
        ConsentType type;
        const char* text;
    } cases[] = {{ConsentType::None, "None"},
                 {ConsentType::All, "All"},
                 {ConsentType::AdvertisingIdentifier, "AdvertisingIdentifier"},
                 {kPopupTypes, "PrivacyPolicy, Analytics, Profiling, Over16YearsOld"},
                 {ConsentType(64), "64"}};
    for (const auto& c : cases) EXPECT_EQ(ToString(c.type), c.text);
    EXPECT_EQ(fmt::format("{0}/{1}", ConsentStatus::Denied, ConsentType::Profiling), "Denied/Profiling");
    // A mask takes the index of its most important type: Over16YearsOld is at 3 and
    // AdvertisingIdentifier at 4, so the result is 3.
    EXPECT_EQ(ConsentService::PriorityIndex(ConsentType::AdvertisingIdentifier | ConsentType::Over16YearsOld),
              3u);
    // None matches no type and gets 5, one past the last index, which sorts it behind all real
    // types.
    EXPECT_EQ(ConsentService::PriorityIndex(ConsentType::None), 5u);
}

}  // namespace
}  // namespace vornix::testing
