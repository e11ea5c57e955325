// The waterfall source against the local publisher server: the queue body by consent state, the
// retry series (3 attempts 3 s of real time apart, 400 and 204 final) and what the answer hands on.
#include <gtest/gtest.h>

#include "CrossPromoFixture.h"
#include "engine/device/AppIdentity.h"
#include "engine/native/AdvertisingIdentifierQuery.h"
#include "framework/core/LoggerConfiguratorConfigNode.h"
#include "framework/crosspromo/AdUnitControllerBase.h"
#include "framework/crosspromo/QuentaWaterfallSource.h"

namespace vornix::testing::quenta {
namespace {

using Status = ICrossPromoConsent::Status;
using zumbra::AdTracking;
using zumbra::AdvertisingIdentifierQuery;
using zumbra::publisher::FailureStep;

constexpr const char* kZeroId = "00000000-0000-0000-0000-000000000000";

// Tests start the core, which lets the source send its POST to /api/queue, and then judge by three
// traces: the requests the server saw, the exact log lines, and whether each unit's controller
// became available.
class QuentaSourceTest : public CrossPromoTest {
protected:
    void SetUp() override {
        CrossPromoTest::SetUp();
        AdvertisingIdentifierQuery::SetDeviceSetting(AdTracking::Enabled);
        AdvertisingIdentifierQuery::SetAdvertisingId("5a1d0c3e-aaaa-4e8a-9c61-2f0d3b7e9a44");
        // Uses the app's own identifier, because a different one would add the mismatch warning to
        // the log.
        ServeQueue(Answer(zumbra::AppIdentity::ApplicationIdentifier()));
    }

    // Every unit with one ad; files need not exist for the hand-over.
    Json Answer(const std::string& appId) const {
        // The array names differ from the ad unit names sent in the request: embeddedSquares
        // answers what the request calls video. Each array holds one element, enough to make its
        // unit available.
        return Json{{"appId", appId},
                    {"queueAdUnits",
                     {{"banners",
                       {QueueElement("com.b", {{"standardBannerUrl", Url("/assets/b.png")},
                                               {"ipadBannerUrl", Url("/assets/b-wide.png")}})}},
                      {"interstitials",
                       {QueueElement("com.i", {{"videoUrl", Url("/assets/i.png")},
                                               {"htmlUrl", Url("/assets/i.html")}})}},
                      {"rewarded",
                       {QueueElement("com.r", {{"videoUrl", Url("/assets/r.mp4")},
                                               {"htmlUrl", Url("/assets/r.html")}})}},
                      {"embeddedSquares", {QueueElement("com.e", {{"videoUrl", Url("/assets/e.mp4")}})}}}}};
    }

    bool Available(CrossPromoService& service, AdUnit unit) {
        return service.GetAdUnitController(unit)->IsAvailable();
    }

    int Count(const std::string& line) const { return log.Count(line); }
    // Builds the complete line because Count compares whole messages. The attempt number is part
    // of it, so each attempt has to be looked up separately.
    static std::string AttemptWarning(int attempt, int status) {
        return "[quenta] Could not fetch data from server on attempt " + std::to_string(attempt) +
               " of 3. Http return code: " + std::to_string(status) + ". Waiting 3 seconds to retry.";
    }
};

TEST_F(QuentaSourceTest, RetriesAreThreeAttemptsThreeSecondsApartAnd400Or204AreFinal) {
    struct Case {
        const char* name;
        std::vector<int> statuses;  // scripted answers before the served one
        int posts;
        int warnings;
        bool errorAfterAll;
        bool handedOver;
    };
    // Scripted statuses come first and the served queue answers once they are used up: {500, 500}
    // makes the third attempt succeed, with two warnings and no final error. {500, 500, 500} uses
    // up the attempts, giving three warnings, the error and no ads. 400 and 204 stop after a
    // single request.
    const std::vector<Case> cases = {
        {"500, 500, 200", {500, 500}, 3, 2, false, true},
        {"three times 500", {500, 500, 500}, 3, 3, true, false},
        {"400 is final", {400}, 1, 0, false, false},
        {"204 means no ads for this app", {204}, 1, 0, false, false},
        {"200 at once", {}, 1, 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.Reset();
        log.Clear();
        std::vector<FailureStep> steps;
        for (int s : c.statuses) steps.push_back({.status = s});
        // Scripted before the start, because the start itself triggers the first request.
        server.Script("/api/queue", steps);
        auto service = StartCore(Config());
        ASSERT_NE(service, nullptr);
        ASSERT_TRUE(RunUntil([&] { return QueueRequests() == c.posts; }, 400));
        // Well past another retry's time: nothing more is sent.
        RunFrames(200);
        EXPECT_EQ(QueueRequests(), c.posts);
        const auto& arrivals = QueueArrivals();
        // Lower bound only, 3.0 - 0.051 = 2.949 s between neighbouring arrivals; a slow machine
        // may stretch the gap without failing. Starting at 1 skips cases with a single request.
        for (std::size_t i = 1; i < arrivals.size(); ++i)
            EXPECT_GE(arrivals[i] - arrivals[i - 1], 3.0 - 0.051) << "attempt " << i + 1;
        int warned = 0;
        // Sums over the attempt numbers: after 500, 500, 200 the lines for attempts 1 and 2 exist
        // once each and that for attempt 3 does not, giving 2.
        for (int attempt = 1; attempt <= 3; ++attempt) warned += Count(AttemptWarning(attempt, 500));
        EXPECT_EQ(warned, c.warnings);
        for (int attempt = 1; attempt <= 3; ++attempt) {
            const std::string querying =
                "Querying " + Url("/api/queue") + " on attempt " + std::to_string(attempt) + " of 3";
            EXPECT_EQ(Count(querying), attempt <= c.posts ? 1 : 0) << querying;
        }
        EXPECT_EQ(Count("[quenta] Could not fetch queue data after 3 failed attempts."),
                  c.errorAfterAll ? 1 : 0);
        EXPECT_EQ(Count("[quenta] queue request was successful, but no content is available for this app."),
                  c.statuses == std::vector<int>{204} ? 1 : 0);
        EXPECT_EQ(log.CountContaining("[quenta] Bad Request. No retry attempts will be made.\nRequest sent:"),
                  c.statuses == std::vector<int>{400} ? 1 : 0);
        EXPECT_EQ(Available(*service, AdUnit::Banner), c.handedOver);
        EXPECT_EQ(Available(*service, AdUnit::Rewarded), c.handedOver);
        Core::Deinitialize();
        // Left in place, the last arrival of this case would be paired with the first of the next
        // in the spacing check.
        queueArrivalsReset();
    }
}

TEST_F(QuentaSourceTest, ABadRequestLogsBothBodiesOnlyOutsideReleaseBuilds) {
    // The build kind is global to the process; it is put back at the end so that later tests log
    // as before.
    const BuildKind before = LoggerConfiguratorConfigNode::CurrentBuildKind();
    // The braces in the body look like a format placeholder: if the text were used as a format,
    // {0} would be replaced or fail and the line expected below would be missing.
    server.AddRoute("POST", "/api/queue", [](const auto&, auto& reply) {
        reply.status = 400;
        reply.body = "{\"error\":\"{0} is not a format\"}";
    });
    for (BuildKind kind : {BuildKind::Development, BuildKind::Release}) {
        LoggerConfiguratorConfigNode::SetBuildKind(kind);
        log.Clear();
        auto service = StartCore(Config());
        ASSERT_TRUE(RunUntil([&] { return log.CountContaining("[quenta] Bad Request.") == 1; }, 400));
        const bool shown = kind != BuildKind::Release;
        EXPECT_EQ(log.CountContaining("\nResponse received:{\"error\":\"{0} is not a format\"}"),
                  shown ? 1 : 0)
            << "server text is logged as it came, never read as a format";
        EXPECT_EQ(log.CountContaining("5a1d0c3e-aaaa-4e8a-9c61-2f0d3b7e9a44"), shown ? 2 : 0)
            << "the advertising identifier: once from the platform's answer, once in the request body";
        EXPECT_EQ(log.CountContaining("not logged in release builds"), shown ? 0 : 2)
            << "the platform's answer, and the bad request's line with both bodies";
        Core::Deinitialize();
    }
    LoggerConfiguratorConfigNode::SetBuildKind(before);
    EXPECT_EQ(QueueRequests(), 2) << "one attempt per start";
}

TEST_F(QuentaSourceTest, TheQueueBodyFollowsTheAdvertisingIdentifierConsent) {
    struct Case {
        const char* name;
        bool consentService;
        Status status;
        AdTracking device;
        std::string idfa;
    };
    const std::string id = "5a1d0c3e-aaaa-4e8a-9c61-2f0d3b7e9a44";
    // The real identifier needs both an enabled device and no refusal: limited tracking, a missing
    // identifier and a denial each give the zero identifier, yet the request is still sent.
    // Without a consent service the source goes ahead with the real one and warns.
    const std::vector<Case> cases = {
        {"granted", true, Status::Granted, AdTracking::Enabled, id},
        {"granted, but the device has no identifier", true, Status::Granted, AdTracking::Unavailable,
         kZeroId},
        {"granted, tracking limited on the device", true, Status::Granted, AdTracking::Limited, kZeroId},
        {"denied", true, Status::Denied, AdTracking::Enabled, kZeroId},
        {"no consent service", false, Status::Unknown, AdTracking::Enabled, id},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.Reset();
        log.Clear();
        ScriptedConsent::advertisingIdentifier = c.status;
        AdvertisingIdentifierQuery::SetDeviceSetting(c.device);
        StartCore(Config(), c.consentService);
        ASSERT_TRUE(RunUntil([&] { return Posts("/api/queue").size() == 1; }, 400));
        const Json body = Posts("/api/queue").back().body;
        // Compares the entire body, so an added field fails as well. The extra parentheses keep
        // the macro from splitting the argument at the commas inside the braces.
        EXPECT_EQ(body, (Json{{"idfa", c.idfa},
                              {"idfv", nullptr},
                              {"appId", "com.tarnwick.zumbra"},
                              {"adUnits", {"banner", "video", "interstitial", "rewarded"}}}));
        EXPECT_EQ(
            log.Count("[quenta] Consent Service implementation is not available in project. App might be "
                      "liable for using IDFA w/o consent."),
            c.consentService ? 0 : 2)
            << "the source and the impression target each warn";
        Core::Deinitialize();
        clearPosts();
    }
}

TEST_F(QuentaSourceTest, UnknownConsentSendsNothingUntilItChanges) {
    ScriptedConsent::advertisingIdentifier = Status::Unknown;
    auto service = StartCore(Config());
    auto consent = Consent();
    Frames(200);  // 10 s
    EXPECT_EQ(QueueRequests(), 0);
    // The cast reaches waitingForConsent(), which tells a source that holds back from one that has
    // merely not sent yet.
    auto* source = dynamic_cast<QuentaWaterfallSource*>(service->WaterfallsSource());
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->waitingForConsent());
    consent->Change(ICrossPromoConsent::Type::Analytics, Status::Granted);
    Frames(20);
    EXPECT_EQ(QueueRequests(), 0) << "another type's change does not start it";
    // A refusal is a decision too: it ends the waiting and the request goes out, with the zero
    // identifier.
    consent->Change(ICrossPromoConsent::Type::AdvertisingIdentifier, Status::Denied);
    ASSERT_TRUE(RunUntil([&] { return Posts("/api/queue").size() == 1; }, 400));
    EXPECT_EQ(Posts("/api/queue")[0].body["idfa"], kZeroId);
    EXPECT_FALSE(source->waitingForConsent());
}

TEST_F(QuentaSourceTest, DeinitialisingUnsubscribesAndEndsTheRetries) {
    // Waiting for consent: after the stop a change starts nothing.
    ScriptedConsent::advertisingIdentifier = Status::Unknown;
    StartCore(Config());
    // Held past Deinitialize so that the listener count can be read and a change raised after the
    // core has stopped.
    auto consent = Consent();
    EXPECT_EQ(consent->ConsentStatusChanged.size(), 2u) << "the source and the impression target listen";
    Core::Deinitialize();
    EXPECT_EQ(consent->ConsentStatusChanged.size(), 0u);
    consent->Change(ICrossPromoConsent::Type::AdvertisingIdentifier, Status::Granted);
    RunFrames(100);
    EXPECT_EQ(QueueRequests(), 0);

    // Between two attempts: no further attempt after the stop.
    ScriptedConsent::advertisingIdentifier = Status::Granted;
    // Only the first failure should be used. The others are there so that a wrongly sent second
    // attempt would also fail and leave the warning line checked below.
    server.Script("/api/queue", {{.status = 500}, {.status = 500}, {.status = 500}});
    StartCore(Config());
    ASSERT_TRUE(RunUntil([&] { return QueueRequests() == 1; }, 400));
    // Lets the 500 come back, so the stop falls into the three-second wait rather than into the
    // transfer.
    Frames(10);
    Core::Deinitialize();
    RunFrames(200);
    EXPECT_EQ(QueueRequests(), 1);
    EXPECT_EQ(log.Count(AttemptWarning(2, 500)), 0);

    // With a transfer on its way: its late answer is not handed over.
    server.Reset();
    // The server keeps the request open until Release, which guarantees that the stop happens
    // during the transfer and the answer arrives after it.
    server.Hold("/api/queue");
    auto service = StartCore(Config());
    ASSERT_TRUE(RunUntil([&] { return server.HeldCount("/api/queue") == 1; }, 400));
    Core::Deinitialize();
    server.Release("/api/queue");
    RunFrames(100);
    EXPECT_FALSE(service->GetAdUnitController(AdUnit::Banner)->IsAvailable());
}

TEST_F(QuentaSourceTest, TheAnswerIsHandedToEachEnabledUnit) {
    struct Case {
        const char* name;
        Json answer;
        Json quenta;
        std::vector<std::string> adUnits;
        std::vector<AdUnit> available;
        std::string warning;
    };
    Json emptyBanners = Answer("com.tarnwick.zumbra");
    emptyBanners["queueAdUnits"]["banners"] = Json::array();
    // This identifier has 16 characters, which is where the number in the expected warning comes
    // from: the identifier received from the server is masked by its length, while the queried one
    // is printed.
    Json otherApp = Answer("com.someone.else");
    // Missing arrays count as empty queues; the case that uses this checks the warning for
    // rewarded.
    Json noArrays = Json{{"appId", "com.tarnwick.zumbra"}, {"queueAdUnits", Json::object()}};
    const std::vector<Case> cases = {
        {"all four",
         Answer("com.tarnwick.zumbra"),
         Json::object(),
         {"banner", "video", "interstitial", "rewarded"},
         {AdUnit::Banner, AdUnit::EmbeddedSquare, AdUnit::Interstitial, AdUnit::Rewarded},
         ""},
        {"only rewarded asked for",
         Answer("com.tarnwick.zumbra"),
         {{"queryForBanners", false}, {"queryForEmbeddedSquare", false}, {"queryForInterstitials", false}},
         {"rewarded"},
         {AdUnit::Rewarded},
         ""},
        {"an empty banner queue",
         emptyBanners,
         Json::object(),
         {"banner", "video", "interstitial", "rewarded"},
         {AdUnit::EmbeddedSquare, AdUnit::Interstitial, AdUnit::Rewarded},
         "[quenta] Response for banners was successful, but the queue is empty!"},
        {"another app's answer is still used",
         otherApp,
         Json::object(),
         {"banner", "video", "interstitial", "rewarded"},
         {AdUnit::Banner, AdUnit::EmbeddedSquare, AdUnit::Interstitial, AdUnit::Rewarded},
         "[quenta] Queue response has a different app id than queried!. Queried: `com.tarnwick.zumbra` Got: "
         "`<16 "
         "bytes, not logged in release builds>`"},
        {"no arrays",
         noArrays,
         Json::object(),
         {"banner", "video", "interstitial", "rewarded"},
         {},
         "[quenta] Response for rewarded was successful, but the queue is empty!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.Reset();
        log.Clear();
        clearPosts();
        ServeQueue(c.answer);
        auto service = StartCore(Config(c.quenta));
        // Either line marks the end of the wait: an answer without any ads may hand nothing over,
        // and then the empty-queue warning is what shows it was processed.
        ASSERT_TRUE(RunUntil(
            [&] {
                return log.CountContaining("Received waterfalls") > 0 || log.CountContaining("is empty") > 0;
            },
            400));
        Frames(5);
        ASSERT_EQ(Posts("/api/queue").size(), 1u);
        EXPECT_EQ(Posts("/api/queue")[0].body["adUnits"], Json(c.adUnits));
        // Walks all units, not just the listed ones: the answer for the rewarded-only case does
        // contain a banner ad, and it must not reach the banner controller.
        for (AdUnit unit : kAllAdUnits) {
            const bool expected =
                std::find(c.available.begin(), c.available.end(), unit) != c.available.end();
            EXPECT_EQ(Available(*service, unit), expected) << ToString(unit);
        }
        // An empty text means no expectation about warnings, not that none may be logged.
        if (!c.warning.empty()) {
            EXPECT_EQ(log.Count(c.warning), 1) << c.warning;
        }
        Core::Deinitialize();
    }
}

TEST_F(QuentaSourceTest, AnAnswerThatIsNotAQueueHandsNothingOver) {
    // Three ways to miss the format: no JSON, an object without queueAdUnits, and an array in
    // place of the object. All end on the same exception path.
    for (const char* body : {"not json at all", "{\"appId\":\"com.tarnwick.zumbra\"}", "[1,2]"}) {
        SCOPED_TRACE(body);
        log.Clear();
        // Written as raw text into the file behind /api/queue, so the request itself succeeds and
        // only the content of the answer is unusable.
        zumbra::testing::WriteFile(root_.path() / "api" / "queue.json", body);
        auto service = StartCore(Config());
        ASSERT_TRUE(RunUntil(
            [&] {
                return log.CountContaining("[quenta] Exception during communication with server.\n") == 1;
            },
            400));
        EXPECT_EQ(log.CountContaining("not json at all"), 0) << "server text stays out of the log";
        for (AdUnit unit : kAllAdUnits) EXPECT_FALSE(Available(*service, unit));
        Core::Deinitialize();
    }
}

}  // namespace
}  // namespace vornix::testing::quenta
