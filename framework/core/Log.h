/*
 * Offers logging calls for three severities that accept plain text, a function building the text,
 * or a format with arguments. Each call captures its place in the source at the call site, wraps
 * its content in a MessageArgs without formatting it, and goes through Dispatch to the Logger. The
 * wrappers only refer to the caller's text, arguments or function, so a message has to be consumed
 * before the logging call returns.
 */
#pragma once
#include <fmt/core.h>

#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>
#include "framework/core/SourceLocation.h"

#include "framework/core/LoggerOutputConfig.h"
#include "framework/core/MessageArgs.h"
#include "framework/core/Severity.h"

namespace zumbra {
// A declaration is enough, since the context object is only passed on by reference or pointer
// here.
class SceneObject;
}

namespace vornix {

class Logger;

// A message or format text together with the place it was logged from; the caller's categories
// (namespace.Type.Function) come from that place.
struct LogText {
    // A template, so that a literal or std::string becomes a LogText in one user-defined
    // conversion; a string_view parameter would need two, which an implicit conversion does not
    // allow. The default argument is evaluated where that conversion happens, in the expression
    // calling Log, so site describes the caller. Moving current() into a function body would make
    // it describe this header instead. The constraint also keeps callables out, leaving them to
    // the MessageBuilder overloads.
    template <class S>
    requires std::is_convertible_v<const S&, std::string_view> LogText(
        const S& text, SourceLocation site = SourceLocation::current())  // NOLINT: implicit
        : text(text), site(site) {}

    // Not owned. A temporary string passed to Log::Info lives until the end of that full
    // expression, which covers the call, but a LogText stored for later could be left pointing at
    // freed text.
    std::string_view text;
    SourceLocation site;
};

// A function that builds a message; called only when an output takes the message.
template <class F>
concept MessageBuilder =
    std::is_invocable_v<F&> && std::is_convertible_v<std::invoke_result_t<F&>, std::string>;

// The framework's logging facade, backed by Logger::Instance(). Usable from any thread.
//   Log::Info("[CP] ready");
//   Log::WarningFormat("[quenta] status {0} for {1}", status, url);
//   Log::Error([&] { return Describe(state); });
class Log {
public:
// Expands to the overloads of one severity: with Name as Info, Name##Format becomes InfoFormat.
// Priority is 0 and context null unless given. Plain calls take the priority after the message,
// but Format calls take it first, because whatever follows the format is an argument:
// InfoFormat(3, "{0}", 7) has priority 3 and argument 7, whereas InfoFormat("{0}", 7) has priority
// 0. A std::vector<std::string> after the format picks the non-template overload, which wins over
// an equally good template, so its elements become the parameters instead of the vector being one
// argument.
#define VORNIX_LOG_SEVERITY(Name)                                                                          \
    static void Name(LogText message) {                                                                    \
        Write(Severity::Name, 0, message, nullptr);                                                        \
    }                                                                                                      \
    static void Name(LogText message, std::uint32_t priority) {                                            \
        Write(Severity::Name, priority, message, nullptr);                                                 \
    }                                                                                                      \
    static void Name(LogText message, const zumbra::SceneObject& context) {                                \
        Write(Severity::Name, 0, message, &context);                                                       \
    }                                                                                                      \
    static void Name(LogText message, std::uint32_t priority, const zumbra::SceneObject& context) {        \
        Write(Severity::Name, priority, message, &context);                                                \
    }                                                                                                      \
    template <MessageBuilder F>                                                                            \
    static void Name(F&& build, SourceLocation site = SourceLocation::current()) {                         \
        WriteBuilt(Severity::Name, 0, build, nullptr, site);                                               \
    }                                                                                                      \
    template <MessageBuilder F>                                                                            \
    static void Name(F&& build, std::uint32_t priority, SourceLocation site = SourceLocation::current()) { \
        WriteBuilt(Severity::Name, priority, build, nullptr, site);                                        \
    }                                                                                                      \
    template <MessageBuilder F>                                                                            \
    static void Name(F&& build, const zumbra::SceneObject& context,                                        \
                     SourceLocation site = SourceLocation::current()) {                                    \
        WriteBuilt(Severity::Name, 0, build, &context, site);                                              \
    }                                                                                                      \
    template <MessageBuilder F>                                                                            \
    static void Name(F&& build, std::uint32_t priority, const zumbra::SceneObject& context,                \
                     SourceLocation site = SourceLocation::current()) {                                    \
        WriteBuilt(Severity::Name, priority, build, &context, site);                                       \
    }                                                                                                      \
    template <class... A>                                                                                  \
    static void Name##Format(LogText format, const A&... args) {                                           \
        WriteFormat(Severity::Name, 0, format, nullptr, args...);                                          \
    }                                                                                                      \
    template <class... A>                                                                                  \
    static void Name##Format(std::uint32_t priority, LogText format, const A&... args) {                   \
        WriteFormat(Severity::Name, priority, format, nullptr, args...);                                   \
    }                                                                                                      \
    template <class... A>                                                                                  \
    static void Name##Format(const zumbra::SceneObject& context, LogText format, const A&... args) {       \
        WriteFormat(Severity::Name, 0, format, &context, args...);                                         \
    }                                                                                                      \
    template <class... A>                                                                                  \
    static void Name##Format(const zumbra::SceneObject& context, std::uint32_t priority, LogText format,   \
                             const A&... args) {                                                           \
        WriteFormat(Severity::Name, priority, format, &context, args...);                                  \
    }                                                                                                      \
    static void Name##Format(LogText format, const std::vector<std::string>& parameters) {                 \
        WriteParameters(Severity::Name, 0, format, nullptr, parameters);                                   \
    }                                                                                                      \
    static void Name##Format(std::uint32_t priority, LogText format,                                       \
                             const std::vector<std::string>& parameters) {                                 \
        WriteParameters(Severity::Name, priority, format, nullptr, parameters);                            \
    }                                                                                                      \
    static void Name##Format(const zumbra::SceneObject& context, LogText format,                           \
                             const std::vector<std::string>& parameters) {                                 \
        WriteParameters(Severity::Name, 0, format, &context, parameters);                                  \
    }

    // Each name must be an enumerator of Severity, since the macro uses it both as the function
    // name and as Severity::Name.
    VORNIX_LOG_SEVERITY(Info)
    VORNIX_LOG_SEVERITY(Warning)
    VORNIX_LOG_SEVERITY(Error)
#undef VORNIX_LOG_SEVERITY

    static void AddConfig(OutputConfigPtr config, SourceLocation site = SourceLocation::current());
    static void RemoveConfig(const OutputConfigPtr& config);
    // Whether the default output configuration would write such a message from here.
    static bool CanDisplayLog(std::uint32_t priority, Severity severity,
                              SourceLocation site = SourceLocation::current());
    static bool AutogenerateCategories();
    // Changes the shared Logger instance, so it affects every caller of Log, not just the current
    // one.
    static void SetAutogenerateCategories(bool on);
    static bool IsCreated();

private:
    static void Write(Severity severity, std::uint32_t priority, const LogText& message,
                      const zumbra::SceneObject* context);
    // The common exit of the four Write helpers. It is not a template and is defined in the source
    // file, so the templates below can reach Logger while this header only declares it.
    static void Dispatch(Severity severity, std::uint32_t priority, const MessageArgs& message,
                         const zumbra::SceneObject* context, const SourceLocation& site);

    // Erases the builder's type so that Dispatch need not be a template: MessageArgs gets a plain
    // function plus an untyped pointer to the builder. Nothing is built here; the text comes into
    // being when that function is invoked.
    template <class F>
    static void WriteBuilt(Severity severity, std::uint32_t priority, F& build,
                           const zumbra::SceneObject* context, const SourceLocation& site) {
        using Fn = std::remove_reference_t<F>;
        // The lambda must stay free of captures to convert to a function pointer, so the builder
        // reaches it through state. Fn carries the builder's real type, including const if it had
        // one, which makes the casts restore exactly what was passed in. The result is converted
        // to std::string, so a builder may also return a literal.
        MessageArgs message(
            [](const void* state) -> std::string {
                return std::string(std::invoke(*static_cast<Fn*>(const_cast<void*>(state))));
            },
            static_cast<const void*>(&build));
        Dispatch(severity, priority, message, context, site);
    }

    template <class... A>
    static void WriteFormat(Severity severity, std::uint32_t priority, const LogText& format,
                            const zumbra::SceneObject* context, const A&... args) {
        // Kept in a named local because fmt::format_args is just a view of this store, and the
        // store in turn may refer to args. Both have to stay alive until Dispatch returns. The
        // arguments are only packed here, not yet turned into text.
        auto store = fmt::make_format_args(args...);
        Dispatch(severity, priority, MessageArgs(format.text, fmt::format_args(store)), context, format.site);
    }

    // For parameters whose number is known only at run time, all of them already strings. The
    // vector is passed by address rather than copied, so it must stay unchanged until Dispatch
    // returns.
    static void WriteParameters(Severity severity, std::uint32_t priority, const LogText& format,
                                const zumbra::SceneObject* context,
                                const std::vector<std::string>& parameters) {
        Dispatch(severity, priority, MessageArgs(format.text, &parameters), context, format.site);
    }
};

}  // namespace vornix
