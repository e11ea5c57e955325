#pragma once
#include <version>
#if __has_include(<source_location>)
#include <source_location>
#endif

namespace vornix {

#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
// For toolchains without std::source_location (clang 14 with libstdc++ 12): only the function's plain
// name is known there, so caller categories come out shorter.
class SourceLocation {
public:
    static constexpr SourceLocation current(const char* function = __builtin_FUNCTION(),
                                            unsigned line = __builtin_LINE()) noexcept {
        SourceLocation s;
        s.function_ = function;
        s.line_ = line;
        return s;
    }
    constexpr const char* function_name() const noexcept { return function_; }
    constexpr unsigned line() const noexcept { return line_; }

private:
    const char* function_ = "";
    unsigned line_ = 0;
};
#endif

}  // namespace vornix
