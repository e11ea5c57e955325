#pragma once
#include <fmt/core.h>

#include <string>
#include <string_view>
#include <vector>

namespace vornix {

// A message whose text is built only when an output accepts it: plain text, a "{0}" format with its
// arguments, or a function that builds the text. Holds references only; it lives for one log call.
class MessageArgs {
public:
    using BuildFunction = std::string (*)(const void* state);

    explicit MessageArgs(std::string_view text) : format_(text) {}
    MessageArgs(std::string_view format, fmt::format_args args)
        : format_(format), args_(args), formatted_(true) {}
    MessageArgs(std::string_view format, const std::vector<std::string>* parameters)
        : format_(format), parameters_(parameters), formatted_(true) {}
    MessageArgs(BuildFunction build, const void* state) : build_(build), state_(state) {}

    // Formats now. A broken format never throws: the text is the format itself plus the reason.
    std::string GetMessage() const;

private:
    std::string_view format_;
    fmt::format_args args_;
    const std::vector<std::string>* parameters_ = nullptr;
    bool formatted_ = false;
    BuildFunction build_ = nullptr;
    const void* state_ = nullptr;
};

// Composite formatting with "{0}" placeholders; a doubled brace is a literal brace.
std::string FormatMessage(std::string_view format, fmt::format_args args);
std::string FormatMessage(std::string_view format, const std::vector<std::string>& parameters);

}  // namespace vornix
