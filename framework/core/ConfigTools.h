#pragma once
#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zumbra {
class SettingsStore;
}

namespace vornix {

class Config;

enum class PatchResult {
    Applied,
    Identical,            // the same text is already applied; nothing changed
    InvalidJson,          // not a JSON object; nothing changed
    MissingCounterPatch,  // the stored patch has no readable counter-patch; nothing changed
    IoError,              // the files or the stored keys could not be saved
};
const char* PatchResultName(PatchResult result);

// Thrown by LoadConfig when the shipped configuration is not valid JSON (the one fatal case).
class ConfigCorruptedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where ConfigTools reads and writes. Empty fields mean the program's own places, resolved when used.
struct ConfigToolsOptions {
    std::filesystem::path builtInConfigFile;        // default: Paths::ContentDir() / "Core/config.json"
    std::filesystem::path streamingAssetsDir;       // default: ApplicationPaths::StreamingAssetsPath()
    std::filesystem::path persistentDataDir;        // default: ApplicationPaths::PersistentDataPath()
    std::optional<std::string> generatedHash;       // default: the build's ConfigHash::HashValue
    std::function<zumbra::SettingsStore&()> prefs;  // default: zumbra::Prefs::Get(); asked only when needed
};

// Loads the framework configuration into a Config and keeps its remote patch: "lastPatch.json" and
// "lastCounterPatch.json" in the persistent data folder, "Core_PatchedConfigHash" and "Core_LastPatchId"
// in the stored settings. Main thread.
class ConfigTools {
public:
    static constexpr std::string_view kPatchedConfigHashKey = "Core_PatchedConfigHash";
    static constexpr std::string_view kLastPatchIdKey = "Core_LastPatchId";
    static constexpr std::string_view kPatchFileName = "lastPatch.json";
    static constexpr std::string_view kCounterPatchFileName = "lastCounterPatch.json";
    static constexpr std::string_view kStreamingConfigName = "Core/config.json";

    explicit ConfigTools(Config& config, ConfigToolsOptions options = {});
    ~ConfigTools();
    void Configure(ConfigToolsOptions options);

    // The configuration text: the streaming-assets copy when preferred, present and non-empty, else the
    // shipped file (empty, with a warning, when that is missing). Validates the hash of what it read.
    std::string LoadConfigText(bool preferStreamingAssets);
    // Parses text (empty = no configuration) and applies the stored patch when it was made for this
    // configuration, else drops it. Throws ConfigCorruptedError (after logging) on broken JSON.
    void LoadConfig(std::string_view text);
    // LoadConfigText + LoadConfig: what the program does at start-up.
    void LoadFromDisk(bool preferStreamingAssets = true);

    // Applies a patch (a JSON object merged over the shipped configuration; null removes a key) and
    // stores it with its counter-patch. Live nodes are refreshed.
    PatchResult ApplyPatch(std::string_view patchText);

    // The hash a stored patch is tied to: the build's hash of the shipped text, or the MD5 of the text
    // actually loaded when that is not the shipped one (a streaming-assets copy, an edited file).
    std::string GetConfigHash() const { return configHash_; }
    bool ValidateHash(std::string_view text);
    bool IsHashValid() const { return hashValid_; }
    bool loadedFromStreamingAssets() const { return loadedFromStreaming_; }
    // Whether a stored patch (if any) was taken against the configuration loaded now.
    bool IsConfigFileUnchanged();
    void ResetConfigCache();

    std::filesystem::path PatchFilePath() const;
    std::filesystem::path CounterPatchFilePath() const;

    // The counter-patch of patch a: for every key a touches, the value to restore (null: it was absent).
    // b: the previous counter-patch, which knows what earlier patches replaced; c: the live configuration.
    static nlohmann::ordered_json ThreeWayMerge(const nlohmann::ordered_json& a,
                                                const nlohmann::ordered_json* b,
                                                const nlohmann::ordered_json* c);

private:
    zumbra::SettingsStore& Prefs() const;
    std::filesystem::path PersistentDir() const;
    std::string GeneratedHash() const;
    void DropStoredPatch();
    void LoadValidated(std::string_view text);

    Config& config_;
    ConfigToolsOptions options_;
    std::string configHash_;
    bool hashValid_ = false;
    bool loadedFromStreaming_ = false;
};

}  // namespace vornix
