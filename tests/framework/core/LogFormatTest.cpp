/*
 * Checks the composite formatting used for log messages and the lazy MessageArgs wrapper. A
 * malformed format must produce a readable text instead of an exception, so that a bad log call
 * cannot break its caller.
 */
#include <gtest/gtest.h>

#include "framework/core/MessageArgs.h"

namespace vornix {
namespace {

// The arguments are named references because make_format_args stores references to them, which
// must stay valid until FormatMessage returns.
std::string Format(std::string_view format, const auto&... args) {
    return FormatMessage(format, fmt::make_format_args(args...));
}

TEST(LogFormat, CompositePlaceholdersAndLiteralBraces) {
    EXPECT_EQ(Format("{0} and {1}", "a", 2), "a and 2");
    EXPECT_EQ(Format("{1}{0}{1}", "x", "y"), "yxy");
    EXPECT_EQ(Format("{{0}} is {0}", 7), "{0} is 7");
    EXPECT_EQ(Format("no placeholders"), "no placeholders");
    EXPECT_EQ(Format("Approx: {0} frames", 0.5), "Approx: 0.5 frames");
}

TEST(LogFormat, BrokenFormatsNeverThrow) {
    // In order: an unclosed brace, an index beyond the single argument, a name instead of an
    // index, and a stray closing brace.
    for (std::string_view broken : {"{0", "{1}", "{x}", "}"}) {
        std::string text;
        EXPECT_NO_THROW(text = Format(broken, "only one"));
        EXPECT_NE(text.find(broken), std::string::npos) << "the format itself is kept: " << text;
        EXPECT_NE(text.find("format error"), std::string::npos) << text;
    }
}

TEST(LogFormat, ArgumentArray) {
    const std::vector<std::string> parameters{"one", "two", "three", "four"};
    EXPECT_EQ(FormatMessage("{3}-{2}-{1}-{0}", parameters), "four-three-two-one");
    // Four parameters have the indices 0 to 3, so 4 is out of range.
    EXPECT_NE(FormatMessage("{4}", parameters).find("format error"), std::string::npos);
}

TEST(LogFormat, MessageArgsBuildOnlyWhenAsked) {
    int calls = 0;
    auto build = [&] {
        ++calls;
        return std::string("built");
    };
    // MessageArgs receives a plain function and an untyped pointer to the builder, so build has to
    // outlive message.
    MessageArgs message([](const void* s) { return (*static_cast<const decltype(build)*>(s))(); }, &build);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(message.GetMessage(), "built");
    EXPECT_EQ(message.GetMessage(), "built");
    // The text is not cached: two GetMessage calls run the builder twice.
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace vornix
