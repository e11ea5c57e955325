#pragma once
// Stand-in of the publisher's native remote-configuration plug-in: the key -> text values of the last
// fetch, kept by the current engine context. Main thread only.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Event.h"

namespace zumbra {

class RemoteConfigPlugin {
public:
    using Values = std::map<std::string, std::string, std::less<>>;

    // The empty text when the key is absent (readers treat both alike).
    static std::string GetValue(std::string_view key);
    static bool HasValue(std::string_view key);
    static const Values& All();

    // Each of these raises onValuesUpdated once.
    static void SetValue(std::string_view key, std::string_view value);
    static void SetValues(const Values& values);  // replaces the whole set, as a fetch does
    static void Clear();

    // Replaces the set with a JSON object of key -> text. On failure (unreadable file, not an object,
    // a member that is not a string) nothing changes, false is returned and *error says why.
    static bool LoadJsonFile(const std::filesystem::path& path, std::string* error = nullptr);
    // The same for JSON text already in memory.
    static bool LoadJsonText(std::string_view text, std::string* error = nullptr);

    // Raised after every change of the values.
    static Event<>& onValuesUpdated();
};

}  // namespace zumbra
