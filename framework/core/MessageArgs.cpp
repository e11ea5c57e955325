/*
 * Turns a message into text on demand and folds failures into that text. GetMessage picks the
 * builder, the plain text or one of the two FormatMessage overloads, and both overloads answer a
 * format_error with the raw format plus the reason.
 */
#include "framework/core/MessageArgs.h"

#include <fmt/args.h>
#include <fmt/format.h>

namespace vornix {

namespace {

std::string BrokenFormat(std::string_view format, const char* reason) {
    return fmt::format("{} [format error: {}]", format, reason);
}

}  // namespace

std::string FormatMessage(std::string_view format, fmt::format_args args) {
    try {
        return fmt::vformat(fmt::string_view(format.data(), format.size()), args);
    } catch (const fmt::format_error& e) {
        return BrokenFormat(format, e.what());
    }
}

std::string FormatMessage(std::string_view format, const std::vector<std::string>& parameters) {
    fmt::dynamic_format_arg_store<fmt::format_context> store;
    // std::cref makes the store refer to the strings instead of copying them; the vector outlives
    // the vformat call.
    for (const auto& p : parameters) store.push_back(std::cref(p));
    try {
        return fmt::vformat(fmt::string_view(format.data(), format.size()), store);
    } catch (const fmt::format_error& e) {
        return BrokenFormat(format, e.what());
    }
}

std::string MessageArgs::GetMessage() const {
    if (build_) {
        try {
            return build_(state_);
        } catch (const std::exception& e) {
            return fmt::format("[message builder failed: {}]", e.what());
        }
    }
    // Plain text bypasses fmt, so braces in it stay as they are.
    if (!formatted_) return std::string(format_);
    if (parameters_) return FormatMessage(format_, *parameters_);
    return FormatMessage(format_, args_);
}

}  // namespace vornix
