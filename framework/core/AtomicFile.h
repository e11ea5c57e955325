#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vornix {

// Whole-file reads and crash-safe writes: the text goes to a temporary file beside the target, is
// synced, and replaces the target by rename, so a reader sees the old file or the new one, never a torn one.
class AtomicFile {
public:
    // False and *error on failure; the target is then unchanged.
    static bool Write(const std::filesystem::path& path, std::string_view text, std::string* error = nullptr);
    // None when the file is missing or unreadable.
    static std::optional<std::string> Read(const std::filesystem::path& path);
    // True when the file is gone afterwards (also when it never existed).
    static bool Remove(const std::filesystem::path& path, std::string* error = nullptr);
};

}  // namespace vornix
