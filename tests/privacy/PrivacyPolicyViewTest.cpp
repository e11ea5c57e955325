/*
 * Checks the view that puts the privacy popup on screen and turns its closing into consent states.
 * Show picks links by device language, passes the texts through the localization service if there
 * is one, opens the popup and waits until a receiver object reports that it was closed. Then it
 * grants the types it was given. The popup plugin, the locale and the clock belong to the engine
 * context, so tests that need a fresh device create another context. The advertising identifier
 * view and the locale provider are covered at the end.
 */
#include "privacy/PrivacyPolicyView.h"

#include <gtest/gtest.h>

#include <map>

#include "privacy/AdvertisingIdentifierConsentView.h"
#include "privacy/ILocalizationService.h"
#include "privacy/PrivacyPolicyViewController.h"
#include "support/ConsentTestSupport.h"

namespace vornix::testing {
namespace {

using zumbra::PopupPlayer;
using zumbra::PrivacyPopupPlugin;

// An unknown key gives no value instead of an empty text, and the view then falls back to the key
// itself.
class Localization : public ILocalizationService {
public:
    static inline std::map<std::string, std::string> translations;
    void Initialize(Done done) override { done(true); }
    std::optional<std::string> GetTranslation(std::string_view key) override {
        auto it = translations.find(std::string(key));
        if (it == translations.end()) return std::nullopt;
        return it->second;
    }
};

// Loads the popup's settings without starting a core, so the view is tested apart from the consent
// service. The popup is accepted at once unless a test sets another player.
class PrivacyPolicyViewTest : public ConsentTest {
protected:
    void SetUp() override {
        ConsentTest::SetUp();
        LoadConfig(Json{{"core.default_pp_screen", PopupNode()}});
        PrivacyPopupPlugin::SetPlayer(PopupPlayer::AcceptAtOnce());
    }
    // Builds the states in priority order, as the service would, all of them Unknown. The view is
    // local, so Await has to finish the showing before it is destroyed.
    ConsentViewResult ShowFor(ConsentType types) {
        PrivacyPolicyView view;
        std::vector<ConsentState> states;
        for (ConsentType t : ConsentService::ConsentPriority)
            if (Contains(types, t)) states.push_back({t, ConsentStatus::Unknown});
        return Await(view.Show(states));
    }
};

// The language alone selects the links: de_AT.UTF-8 gets the German ones although only its
// language matches, and es-ES has none of its own and gets the default.
TEST_F(PrivacyPolicyViewTest, LinksFollowTheDeviceLanguage) {
    const struct {
        std::optional<std::string> locale;
        const char* terms;
        const char* privacy;
    } cases[] = {
        {"de-DE", "https://zumbra.example/de/agb", "https://zumbra.example/de/datenschutz"},
        {"de_AT.UTF-8", "https://zumbra.example/de/agb", "https://zumbra.example/de/datenschutz"},
        {"fr", "https://zumbra.example/fr/conditions", "https://zumbra.example/fr/confidentialite"},
        {"es-ES", "https://zumbra.example/terms", "https://zumbra.example/privacy"},
        {std::nullopt, "https://zumbra.example/terms",
         "https://zumbra.example/privacy"},  // invariant culture
    };
    for (const auto& c : cases) {
        zumbra::EngineContext device;  // its locale not read yet
        // The new context starts without what SetUp prepared, so settings and player are set
        // again.
        LoadConfig(Json{{"core.default_pp_screen", PopupNode()}});
        PrivacyPopupPlugin::SetPlayer(PopupPlayer::AcceptAtOnce());
        // Without a locale the provider is left uninitialized, and the view has to cope with the
        // invariant culture.
        if (c.locale) {
            ASSERT_TRUE(zumbra::DeviceLocale::SetOverride(*c.locale));
            SystemLocaleProvider::Initialize();
        }
        ASSERT_FALSE(ShowFor(ConsentType::PrivacyPolicy).HasError());
        EXPECT_EQ(PrivacyPopupPlugin::texts().termsUrl, c.terms) << c.locale.value_or("invariant");
        EXPECT_EQ(PrivacyPopupPlugin::texts().privacyUrl, c.privacy) << c.locale.value_or("invariant");
    }
}

TEST_F(PrivacyPolicyViewTest, PassesTheEightTextsInOrderAndGrantsExactlyTheShownTypes) {
    auto result = ShowFor(ConsentType::PrivacyPolicy | ConsentType::Analytics);
    // The popup has a single accept button, so accepting grants what was passed in and nothing
    // more. Profiling is supported by the view but must not show up here.
    EXPECT_EQ(result.ConsentsStates(), States({{ConsentType::PrivacyPolicy, ConsentStatus::Granted},
                                               {ConsentType::Analytics, ConsentStatus::Granted}}));
    const PrivacyPopupPlugin::Texts expected{
        "Important Notice",
        "I confirm I have read and accept the Privacy Policy and Terms of Service.",
        "Terms of Service",
        "Privacy Policy",
        "Accept & Continue",
        "https://zumbra.example/terms",
        "https://zumbra.example/privacy",
        "You need to accept the privacy policy first."};
    EXPECT_EQ(PrivacyPopupPlugin::texts(), expected);
    EXPECT_TRUE(PrivacyPopupPlugin::pausesApp());
    // The object that receives the native callback is removed after the showing, which keeps its
    // name free for the next one.
    EXPECT_EQ(engine->FindObject(std::string(PrivacyPolicyView::ProxyObjectName)), nullptr);
}

TEST_F(PrivacyPolicyViewTest, TextsAreTranslatedWhereTheLocalizationServiceKnowsThem) {
    Localization::translations = {{"Terms of Service", "Nutzungsbedingungen"},
                                  {"Accept & Continue", "Akzeptieren"}};
    ServiceDeclaration d;
    d.typeName = "test.Localization";
    d.identifyingTypeName = std::string(ILocalizationService::kIdentifyingTypeName);
    d.createAutomatically = true;
    ServiceRegistry::Register<Localization>(d);
    // Starting the core creates the registered service. The view finds it there, so the lookup is
    // checked before the popup is shown.
    StartCore(Json{{"core.default_pp_screen", PopupNode()}});
    ASSERT_NE(Core::GetService<ILocalizationService>(), nullptr);

    ShowFor(ConsentType::PrivacyPolicy);
    const auto& texts = PrivacyPopupPlugin::texts();
    EXPECT_EQ(texts.title, "Important Notice") << "no translation: the key itself";
    EXPECT_EQ(texts.termsButtonLabel, "Nutzungsbedingungen");
    EXPECT_EQ(texts.acceptButtonLabel, "Akzeptieren");
    EXPECT_EQ(texts.termsUrl, "https://zumbra.example/terms") << "links are not localization keys";
}

TEST_F(PrivacyPolicyViewTest, ASecondShowingOfTheSameViewIsRefusedAndTheFirstGoesOn) {
    PrivacyPopupPlugin::SetPlayer(PopupPlayer::Never());
    PrivacyPolicyView view;
    std::optional<ConsentViewResult> first;
    // The states are taken by value because the coroutine outlives the temporary list it is
    // started with. The view and the result are references, so both have to live until it has
    // finished.
    auto run = [](PrivacyPolicyView& v, std::vector<ConsentState> states,
                  std::optional<ConsentViewResult>& out) -> zumbra::Task<void> {
        out.emplace(co_await v.Show(std::move(states)));
    };
    engine->scheduler().Start(run(view, States({{ConsentType::Analytics, ConsentStatus::Unknown}}), first));
    Frames(2);
    ASSERT_TRUE(view.showing());

    // Asks for a different type than the first showing, so a mix-up between the two would be
    // visible in the first result.
    auto second = Await(view.Show(States({{ConsentType::Profiling, ConsentStatus::Unknown}})));
    EXPECT_EQ(second.Error(), "Can't show multiple consent screens at once");
    EXPECT_TRUE(view.showing());
    EXPECT_TRUE(PrivacyPopupPlugin::IsShowing());
    EXPECT_EQ(PrivacyPopupPlugin::timesShown(), 1);

    PrivacyPopupPlugin::Accept();
    Frames(3);
    ASSERT_TRUE(first);
    // Holds Analytics and not Profiling: the refused call left the states of the running showing
    // alone.
    EXPECT_EQ(first->ConsentsStates(), States({{ConsentType::Analytics, ConsentStatus::Granted}}));
    EXPECT_FALSE(view.showing());
}

// Pausing works through the time scale: at 0 the engine's time stands still while frames go on, so
// the popup can still be answered.
TEST_F(PrivacyPolicyViewTest, TheGameIsPausedWhileThePopupIsUpWhenConfigured) {
    PrivacyPopupPlugin::SetPlayer(PopupPlayer::Never());
    for (bool pause : {true, false}) {
        Json node = PopupNode();
        node["pauseAppWhenDisplayingPopup"] = pause;
        LoadConfig(Json{{"core.default_pp_screen", node}});
        PrivacyPolicyView view;
        std::optional<ConsentViewResult> result;
        auto run = [](PrivacyPolicyView& v, std::vector<ConsentState> states,
                      std::optional<ConsentViewResult>& out) -> zumbra::Task<void> {
            out.emplace(co_await v.Show(std::move(states)));
        };
        engine->scheduler().Start(
            run(view, States({{ConsentType::PrivacyPolicy, ConsentStatus::Unknown}}), result));
        Frames(2);
        EXPECT_EQ(engine->timeScale(), pause ? 0.0f : 1.0f);
        const double before = engine->time();
        Frames(10);
        // After ten more frames the time has moved only in the pass without a pause.
        EXPECT_EQ(engine->time() > before, !pause);
        PrivacyPopupPlugin::Accept();
        // The time scale is back as soon as the popup is accepted, before another frame has run.
        EXPECT_EQ(engine->timeScale(), 1.0f);
        // Lets the coroutine finish inside the loop body, since the view and the result it refers
        // to are destroyed at the end of the pass.
        Frames(3);
        EXPECT_TRUE(result);
    }
}

// Native messages find their target by object name and method name. They are queued, and an
// unknown method is logged instead of raising the event.
TEST_F(PrivacyPolicyViewTest, TheReceiverTurnsTheNativeCallbackIntoPopupClosed) {
    zumbra::SceneObject* o = engine->persistentScene().CreateObject("core_default_pp_tos_view");
    auto* controller = o->AddBehaviour<PrivacyPolicyViewController>();
    std::vector<std::string> closed;
    controller->PopupClosed.Subscribe([&](const std::string& m) { closed.push_back(m); });
    zumbra::NativeBridge::SendMessage("core_default_pp_tos_view", "NativePopupClosed", "accepted");
    zumbra::NativeBridge::SendMessage("core_default_pp_tos_view", "SomethingElse", "");
    EXPECT_TRUE(closed.empty()) << "delivered at the next frame";
    Frames(1);
    EXPECT_EQ(closed, std::vector<std::string>{"accepted"});
    EXPECT_EQ(log->Count(Severity::Warning,
                         "[Consent] PrivacyPolicyViewController has no native method 'SomethingElse'."),
              1);
}

TEST_F(PrivacyPolicyViewTest, TheAdvertisingIdentifierViewAnswersTheStatesItWasGiven) {
    AdvertisingIdentifierConsentView view;
    EXPECT_EQ(view.SupportedConsentTypes(), ConsentType::AdvertisingIdentifier);
    auto states = States({{ConsentType::AdvertisingIdentifier, ConsentStatus::Denied}});
    // The view has no screen of its own and hands the states back, so even Denied is returned as
    // it came.
    EXPECT_EQ(Await(view.Show(states)).ConsentsStates(), states);
    // 23 is 1 + 2 + 4 + 16, the four types without AdvertisingIdentifier (8).
    EXPECT_EQ(int(PrivacyPolicyView().SupportedConsentTypes()), 23);
}

// Culture and region are worked out separately. A script part is dropped, so sr-Latn-RS becomes
// sr-RS, and es-419 keeps its language but takes the platform's region, US.
TEST_F(PrivacyPolicyViewTest, SystemLocaleProviderBuildsCultureAndRegion) {
    const struct {
        std::optional<std::string> locale;
        const char* culture;
        const char* language;
        const char* region;
    } cases[] = {
        {"de-DE", "de-DE", "de", "DE"},      {"pt_BR.UTF-8", "pt-BR", "pt", "BR"},
        {"en-XX", "en", "en", "US"},  // not a region: the language alone, the platform's region
        {"sr-Latn-RS", "sr-RS", "sr", "RS"}, {"es-419", "es", "es", "US"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(zumbra::DeviceLocale::SetOverride(c.locale)) << *c.locale;
        SystemLocaleProvider::Initialize();
        EXPECT_EQ(SystemLocaleProvider::CultureInfo().name, c.culture) << *c.locale;
        EXPECT_EQ(SystemLocaleProvider::CultureInfo().TwoLetterISOLanguageName(), c.language) << *c.locale;
        EXPECT_EQ(SystemLocaleProvider::RegionInfo().TwoLetterISORegionName(), c.region) << *c.locale;
    }
    // A new context forgets the locale read above, which gives the state before Initialize: the
    // invariant culture with "iv" as its language.
    zumbra::EngineContext nextRun;
    EXPECT_FALSE(SystemLocaleProvider::IsInitialized());
    EXPECT_TRUE(SystemLocaleProvider::CultureInfo().IsInvariant()) << "before Initialize";
    EXPECT_EQ(SystemLocaleProvider::CultureInfo().TwoLetterISOLanguageName(), "iv");
}

}  // namespace
}  // namespace vornix::testing
