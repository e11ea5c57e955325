#pragma once
// The SDK's local configuration: a property list (XML or binary) whose root is a dictionary, read as
// key -> text.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zumbra::sdk {

using PropertyListValues = std::map<std::string, std::string, std::less<>>;

// None when the bytes are no property list or its root is not a dictionary. Texts stay as they are,
// integers and reals become their invariant decimal text, booleans "TRUE" / "FALSE"; arrays,
// dictionaries, dates and data read as the empty text.
std::optional<PropertyListValues> ParsePropertyList(std::string_view bytes);
// None, with *error, when the file cannot be read or does not parse as above.
std::optional<PropertyListValues> ReadPropertyListFile(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace zumbra::sdk
