/*
 * Checks the bounded history of analytics events: it keeps the newest kKeptEvents, counts what
 * falls out, and still tells listeners about each event. The events belong to the current
 * EngineContext, so a new context starts with an empty history and a zero drop count.
 */
#include "sdk/AppService.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/EngineContext.h"

namespace zumbra::sdk {
namespace {

class AppServiceTest : public ::testing::Test {
protected:
    // Constructed before each test body, so no events carry over from an earlier test.
    EngineContext context_;  // events of this test's own
};

std::string EventName(std::size_t i) { return "event_" + std::to_string(i); }

TEST_F(AppServiceTest, KeepsTheNewestEventsInOrderAndCountsTheDroppedOnes) {
    const struct {
        std::size_t sent;
        std::size_t kept;
        std::size_t dropped;
    } cases[] = {
        {0, 0, 0},
        {3, 3, 0},
        {AppService::kKeptEvents, AppService::kKeptEvents, 0},
        {AppService::kKeptEvents + 1, AppService::kKeptEvents, 1},
        {3 * AppService::kKeptEvents + 17, AppService::kKeptEvents, 2 * AppService::kKeptEvents + 17},
    };
    // With K for kKeptEvents, the last case sends 3K + 17, keeps K and drops 2K + 17, so the
    // oldest one kept is event_(2K + 17).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        // A fresh context inside the fixture's own, because otherwise the drop count would add up
        // over the cases.
        EngineContext run;
        for (std::size_t i = 0; i < c.sent; ++i) AppService::SendEvent(EventName(i), {{"n", std::to_string(i)}});
        const auto events = AppService::sentEvents();
        ASSERT_EQ(events.size(), c.kept);
        EXPECT_EQ(AppService::droppedEvents(), c.dropped);
        for (std::size_t i = 0; i < events.size(); ++i) {
            // The number of dropped events is also the index of the first survivor, which proves
            // that the oldest went and the order held.
            const std::size_t n = c.dropped + i;  // oldest kept first
            EXPECT_EQ(events[i].name, EventName(n));
            ASSERT_EQ(events[i].parameters.size(), 1u);
            EXPECT_EQ(events[i].parameters[0].second, std::to_string(n));
        }
    }
}

TEST_F(AppServiceTest, ListenersHearEveryEventAlsoTheOnesNoLongerKept) {
    std::size_t heard = 0;
    std::string last;
    AppService::onEventSent().Subscribe([&](const AppService::AnalyticsEvent& e) {
        ++heard;
        last = e.name;
    });
    for (std::size_t i = 0; i < AppService::kKeptEvents + 5; ++i) AppService::SendEvent(EventName(i));
    AppService::SendLevelUp(3, 2);
    // K + 5 numbered events plus the level-up make K + 6, although the history holds K.
    EXPECT_EQ(heard, AppService::kKeptEvents + 6);
    EXPECT_EQ(last, "exp_level");
    const auto events = AppService::sentEvents();
    ASSERT_EQ(events.size(), AppService::kKeptEvents);
    EXPECT_EQ(events.back().name, "exp_level");
    // SendLevelUp(3, 2) takes the level first and the world second, while the parameters list the
    // world first.
    EXPECT_EQ(events.back().parameters,
              (std::vector<std::pair<std::string, std::string>>{{"world_id", "2"}, {"level_id", "3"}}));
}

TEST_F(AppServiceTest, ClearingForgetsTheKeptEventsAndTheRingFillsAgain) {
    // Two more than fit, so two are already dropped before the clearing.
    for (std::size_t i = 0; i < AppService::kKeptEvents + 2; ++i) AppService::SendEvent(EventName(i));
    AppService::ClearSentEvents();
    EXPECT_TRUE(AppService::sentEvents().empty());
    AppService::SendEvent("after");
    const auto events = AppService::sentEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "after");
    EXPECT_EQ(AppService::droppedEvents(), 2u) << "what was dropped before stays counted";
}

}  // namespace
}  // namespace zumbra::sdk
