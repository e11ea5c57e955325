/*
 * Feeds a command's arguments to CLI11 and turns its failures into UsageError or HelpRequested. A
 * command first adds its options, attaching the checks defined here, and then calls ParseOptions,
 * which sets its policies only on options already registered. The checks run inside that parse: an
 * empty text accepts the value, and any other text is the complaint that ends up in the
 * UsageError.
 */
#include "apps/zumbra/Options.h"

#include <fmt/core.h>
#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>

namespace zumbra::app {

namespace {

// CLI11 writes "--name: what"; the usage line reads better as "--name what".
std::string Plain(const std::string& message) {
    // Only a message that starts with "--" is rewritten, so "--seed: needs a whole number" becomes
    // "--seed needs a whole number" while a colon in other messages stays.
    const std::size_t colon = message.find(": ");
    if (colon == std::string::npos || message.rfind("--", 0) != 0) return message;
    return message.substr(0, colon) + " " + message.substr(colon + 2);
}

}  // namespace

void ParseOptions(CLI::App& command, const std::vector<std::string>& args) {
    command.set_help_flag("-h,--help");
    // Leftover arguments are collected instead of making CLI11 throw, so the loop after the parse
    // can word the error.
    command.allow_extras();
    for (CLI::Option* o : command.get_options())
        if (!o->get_positional() && o->get_expected_max() <= 1)
            o->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    std::vector<std::string> reversed(args.rbegin(),
                                      args.rend());  // CLI11 takes them last first
    // CallForHelp and ArgumentMismatch both derive from ParseError, so the general handler has to
    // stay last.
    try {
        command.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        throw HelpRequested{};
    } catch (const CLI::ArgumentMismatch& e) {
        // "--world: 1 required a world name missing": say what the option needs.
        const std::string what = e.what();
        const std::string name = what.substr(0, what.find(':'));
        const CLI::Option* o = command.get_option_no_throw(name);
        // The length is tested first because size() - 7 would wrap around on a shorter message.
        if (o && what.size() >= 7 && what.compare(what.size() - 7, 7, "missing") == 0)
            throw UsageError(fmt::format("{} needs {}", name, o->get_type_name()));
        throw UsageError(Plain(what));
    } catch (const CLI::ParseError& e) {
        throw UsageError(Plain(e.what()));
    }
    for (const std::string& extra : command.remaining()) {
        // A lone "-" counts as an argument, not as an option.
        if (extra.size() > 1 && extra[0] == '-') throw UsageError(fmt::format("unknown option {}", extra));
        throw UsageError(fmt::format("unexpected argument \"{}\"", extra));
    }
}

CLI::Option* WholeNumber(CLI::Option* option, long long min, long long max, int index) {
    CLI::Validator v(
        [min, max](std::string& text) -> std::string {
            long long n = 0;
            auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
            // Comparing p with the end refuses "12abc", and ec catches empty text and values too
            // large for long long.
            if (ec != std::errc() || p != text.data() + text.size() || n < min || n > max)
                return fmt::format("needs a whole number from {} to {}, not \"{}\"", min, max, text);
            return {};
        },
        "");
    return option->check(v.application_index(index));
}

CLI::Option* Number(CLI::Option* option, double min, double max) {
    return option->check(CLI::Validator(
        [min, max](std::string& text) -> std::string {
            double d = 0;
            auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
            // from_chars also reads "inf" and "nan"; NaN would slip through both range
            // comparisons, hence isfinite.
            if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(d) || d < min ||
                d > max)
                return fmt::format("needs a number from {} to {}, not \"{}\"", min, max, text);
            return {};
        },
        ""));
}

CLI::Option* Folder(CLI::Option* option) {
    return option->check(CLI::Validator(
        [](std::string& text) -> std::string { return text.empty() ? "needs a folder, not an empty text" : ""; },
        ""));
}

CLI::Option* Accepted(CLI::Option* option, bool (*accepts)(const std::string&), const char* refusal) {
    return option->check(CLI::Validator(
        [accepts, refusal](std::string& text) -> std::string {
            return accepts(text) ? std::string() : fmt::format(fmt::runtime(refusal), text);
        },
        ""));
}

}  // namespace zumbra::app
