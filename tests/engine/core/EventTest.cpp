/*
 * Checks that handlers may add and remove handlers while an event is being raised. A removal
 * counts at once, an addition from the next raise on.
 */
#include <gtest/gtest.h>

#include "engine/core/Event.h"

using namespace zumbra;

TEST(Event, HandlersChangedDuringARaiseTakeEffectSafely) {
    Event<int> e;
    std::vector<std::string> calls;
    Event<int>::Token second = 0;
    e.Subscribe([&](int v) {
        calls.push_back("first" + std::to_string(v));
        e.Unsubscribe(second);  // removed before it runs in this raise
        // Each raise adds one more of these. Raise 2 therefore runs the one added in raise 1, but
        // not the one it adds itself.
        e.Subscribe([&](int w) { calls.push_back("late" + std::to_string(w)); });
    });
    second = e.Subscribe([&](int) { calls.push_back("second"); });
    e.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first1"}));
    calls.clear();
    e.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first2", "late2"}));
}
