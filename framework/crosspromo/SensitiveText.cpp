/*
 * Passes log text through unchanged except in release builds, where "abc" becomes "<3 bytes, not
 * logged in release builds>".
 */
#include "framework/crosspromo/SensitiveText.h"

#include <fmt/core.h>

#include "framework/core/LoggerConfiguratorConfigNode.h"

namespace vornix {

std::string SensitiveText(std::string_view text) {
    if (LoggerConfiguratorConfigNode::CurrentBuildKind() != BuildKind::Release) return std::string(text);
    return fmt::format("<{} bytes, not logged in release builds>", text.size());
}

}  // namespace vornix
