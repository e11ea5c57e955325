#pragma once
#include <string>
#include <string_view>

namespace vornix {

// Advertising identifiers and what the server answered (its bodies, and the addresses its queue
// named) appear in log lines only in development and editor builds; a release build logs their
// length instead.
std::string SensitiveText(std::string_view text);

}  // namespace vornix
