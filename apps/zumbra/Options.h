#pragma once
// The commands' options are read with CLI11; this is what the commands share of
// it.
#include <stdexcept>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace zumbra::app {

// A command-line mistake: printed with the usage and answered with exit code 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// -h or --help after a command: the usage is printed and the answer is 0.
struct HelpRequested {};

// Reads a command's options (what follows the command word) into `command`. A
// repeated option takes its last value; an unknown option, a missing value or a
// bad one is a UsageError naming the option.
void ParseOptions(CLI::App& command, const std::vector<std::string>& args);

// Checks on an option's text, before CLI11 converts it. `index` picks one value
// of an option that takes several (-1: every value).
CLI::Option* WholeNumber(CLI::Option* option, long long min, long long max, int index = -1);
CLI::Option* Number(CLI::Option* option, double min, double max);
// A folder given by name: an empty text is refused (it would mean the default, the player's save).
CLI::Option* Folder(CLI::Option* option);
// A text that `accepts` takes; otherwise `refusal` is the error ("{}" in it stands for the text).
CLI::Option* Accepted(CLI::Option* option, bool (*accepts)(const std::string&), const char* refusal);

}  // namespace zumbra::app
