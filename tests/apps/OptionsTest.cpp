// What `zumbra` answers to command-line mistakes: exit code 2 and a line that
// names the option.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/zumbra/Commands.h"

namespace {

// Calls the command-line entry point inside the test process and checks its exit code together
// with the text on each stream. Every test goes through one helper, which runs a command with both
// streams captured and hands back the code, stdout and stderr. A mistake must give 2 with the
// message and the usage on stderr, while a request for help gives 0 with the usage on stdout.
struct Answer {
    int code;
    std::string out, err;
};

// GoogleTest allows one capture per stream at a time and aborts when a second one starts, so both
// must be fetched before this returns. Otherwise the next call in a loop would fail.
Answer RunCapturingOutput(const std::vector<std::string>& args) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = zumbra::app::Main(args);
    std::string out = testing::internal::GetCapturedStdout();
    return {code, out, testing::internal::GetCapturedStderr()};
}

TEST(CommandLine, MistakesNameTheOptionAndExitWithTwo) {
    // Each message is searched for as a part of stderr, so some rows leave out the `zumbra:`
    // prefix or the end of the line.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"sim", "--bogus"}, "zumbra: unknown option --bogus"},
        {{"sim", "stray"}, "zumbra: unexpected argument \"stray\""},
        {{"sim", "--world"}, "zumbra: --world needs a world name"},
        {{"sim", "--frames"}, "zumbra: --frames needs a number of frames"},
        {{"sim", "--frames", "many"},
         "zumbra: --frames needs a whole number from 0 to 10000000, not "
         "\"many\""},
        {{"sim", "--frames", "-1"}, "--frames needs a whole number from 0 to 10000000, not \"-1\""},
        {{"sim", "--seed", "1.5"}, "--seed needs a whole number from 0 to 2147483647, not \"1.5\""},
        {{"sim", "--dt", "0"}, "zumbra: --dt needs a number from 0.0001 to 1, not \"0\""},
        {{"sim", "--dt", "nan"}, "--dt needs a number from 0.0001 to 1, not \"nan\""},
        {{"sim", "--screenshot-every", "10"}, "zumbra: --screenshot-every needs a frame count and a folder"},
        {{"sim", "--screenshot-every", "often", "shots"}, "--screenshot-every needs a whole number from 1"},
        {{"sim", "--consent", "maybe"}, "zumbra: --consent takes accept, never or accept-after=SECONDS"},
        {{"sim", "--ad-tracking", "on"}, "zumbra: --ad-tracking takes enabled, limited or unavailable"},
        {{"sim", "--locale", "de DE"}, "zumbra: --locale needs a locale such as de-DE, not \"de DE\""},
        {{"balance", "--levels", "0"}, "zumbra: --levels needs a whole number from 1 to 1000, not \"0\""},
        {{"balance", "--world-id", "two"}, "--world-id needs a whole number from -1000000 to 1000000"},
        {{"balance"}, "zumbra: balance needs --world-id N (or --world NAME)"},
        {{"validate", "--strict"}, "zumbra: unknown option --strict"},
        {{"config", "show", "--data-dir"}, "zumbra: --data-dir needs a folder"},
        {{"prefs", "dump", "--colour"}, "zumbra: unknown option --colour"},
        {{"nonsense"}, "zumbra: unknown command \"nonsense\""},
    };
    for (const auto& c : cases) {
        const Answer a = RunCapturingOutput(c.args);
        EXPECT_EQ(a.code, 2) << c.message;
        EXPECT_NE(a.err.find(c.message), std::string::npos) << a.err;
        EXPECT_NE(a.err.find("usage:"), std::string::npos) << "the usage follows the mistake: " << a.err;
    }
}

TEST(CommandLine, HelpPrintsTheUsage) {
    // Help is asked for alone, as a command and after a command. Even `balance -h` must print the
    // usage line of sim.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"help"}, {"sim", "--help"}, {"balance", "-h"}}) {
        const Answer a = RunCapturingOutput(args);
        EXPECT_EQ(a.code, 0) << args.back();
        EXPECT_NE(a.out.find("zumbra sim [options]"), std::string::npos) << a.out;
    }
}

TEST(CommandLine, ValuesMayFollowAnEqualsSignAndTheLastOneWins) {
    // `--levels` is given twice, first 1 and then 3. The table below must hold three entries, 3, 4
    // and 5; with the first value it would hold one. The text searched for includes line breaks
    // and indentation, so it also depends on how the JSON is laid out.
    const Answer a = RunCapturingOutput({"balance", "--world-id=2", "--levels", "1", "--levels=3"});
    ASSERT_EQ(a.code, 0) << a.err;
    EXPECT_NE(a.out.find("\"worldId\": 2"), std::string::npos) << a.out;
    EXPECT_NE(a.out.find("\"expForNextLevel\": [\n    3,\n    4,\n    5\n  ]"), std::string::npos) << a.out;
}

}  // namespace
