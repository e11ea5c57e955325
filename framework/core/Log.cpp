/*
 * Forwards the logging facade to the single Logger instance, keeping Logger's header out of Log.h.
 * Messages leave through Dispatch, which reduces the source location to its function name, while
 * AddConfig passes the whole location on.
 */
#include "framework/core/Log.h"

#include "framework/core/Logger.h"

namespace vornix {

void Log::Write(Severity severity, std::uint32_t priority, const LogText& message,
                const zumbra::SceneObject* context) {
    Dispatch(severity, priority, MessageArgs(message.text), context, message.site);
}

void Log::Dispatch(Severity severity, std::uint32_t priority, const MessageArgs& message,
                   const zumbra::SceneObject* context, const SourceLocation& site) {
    Logger::Instance().Log(severity, priority, message, context, site.function_name());
}

void Log::AddConfig(OutputConfigPtr config, SourceLocation site) {
    Logger::Instance().AddConfig(std::move(config), site);
}

void Log::RemoveConfig(const OutputConfigPtr& config) {
    Logger::Instance().RemoveConfig(config);
}

bool Log::CanDisplayLog(std::uint32_t priority, Severity severity, SourceLocation site) {
    // Required by Logger's signature; whatever it puts there is dropped, as only the yes or no
    // matters here.
    std::vector<std::string> categories;
    return Logger::Instance().CanDisplayLog(priority, severity, categories, site.function_name());
}

bool Log::AutogenerateCategories() {
    return Logger::Instance().AutogenerateCategories();
}

void Log::SetAutogenerateCategories(bool on) {
    Logger::Instance().SetAutogenerateCategories(on);
}

bool Log::IsCreated() {
    // Asks the class itself rather than going through Instance(), unlike the other calls.
    return Logger::IsCreated();
}

}  // namespace vornix
