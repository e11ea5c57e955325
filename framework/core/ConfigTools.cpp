/*
 * Loads the configuration text, checks it against the build's hash and hands Config a shipped tree
 * and a live tree, the latter being the former with the stored patch merged in. Validation must
 * come before the patch is considered, because it sets configHash_, the value that decides whether
 * a stored patch belongs to the loaded text. Applying a patch computes a counter-patch, writes
 * both files, then the stored keys, and last updates the live tree. Loading accepts a stored patch
 * only while its file and the two keys agree, and drops it otherwise.
 */
#include "framework/core/ConfigTools.h"

#include "engine/core/Paths.h"
#include "engine/storage/SettingsStore.h"
#include "framework/core/ApplicationPaths.h"
#include "framework/core/AtomicFile.h"
#include "framework/core/Config.h"
#include "framework/core/ConfigHash.h"
#include "framework/core/CryptographyUtility.h"
#include "framework/core/JsonFields.h"
#include "framework/core/Log.h"

namespace vornix {

const char* PatchResultName(PatchResult result) {
    switch (result) {
        case PatchResult::Applied:
            return "Applied";
        case PatchResult::Identical:
            return "Identical";
        case PatchResult::InvalidJson:
            return "InvalidJson";
        case PatchResult::MissingCounterPatch:
            return "MissingCounterPatch";
        case PatchResult::IoError:
            return "IoError";
    }
    return "Unknown";
}

namespace {

// A parsed JSON object, or none when the text is not one.
std::optional<Json> ParseObject(std::string_view text) {
    try {
        Json j = ParseJsonText(text);
        if (j.is_object()) return j;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// A null or non-object parent gives nullptr, so ThreeWayMerge can pass a missing tree straight in.
// A key that holds JSON null still gives a pointer, which keeps "was absent originally" apart from
// "not recorded".
const Json* Member(const Json* object, const std::string& key) {
    if (!object || !object->is_object()) return nullptr;
    auto it = object->find(key);
    return it == object->end() ? nullptr : &*it;
}

}  // namespace

ConfigTools::ConfigTools(Config& config, ConfigToolsOptions options)
    : config_(config), options_(std::move(options)) {}

ConfigTools::~ConfigTools() = default;

void ConfigTools::Configure(ConfigToolsOptions options) {
    options_ = std::move(options);
}

zumbra::SettingsStore& ConfigTools::Prefs() const {
    return options_.prefs ? options_.prefs() : zumbra::Prefs::Get();
}

std::filesystem::path ConfigTools::PersistentDir() const {
    return options_.persistentDataDir.empty() ? ApplicationPaths::PersistentDataPath()
                                              : options_.persistentDataDir;
}

std::filesystem::path ConfigTools::PatchFilePath() const {
    return PersistentDir() / kPatchFileName;
}

std::filesystem::path ConfigTools::CounterPatchFilePath() const {
    return PersistentDir() / kCounterPatchFileName;
}

std::string ConfigTools::GeneratedHash() const {
    if (options_.generatedHash) return *options_.generatedHash;
    const char* value = data::config::ConfigHash::HashValue;
    // Without a build hash this is empty, and ValidateHash then never reports a match.
    return value ? value : "";
}

std::string ConfigTools::LoadConfigText(bool preferStreamingAssets) {
    // Reset before reading, since ValidateHash below uses the flag to choose the hash and the
    // warning.
    loadedFromStreaming_ = false;
    std::string text;
    if (preferStreamingAssets) {
        auto dir = options_.streamingAssetsDir.empty() ? ApplicationPaths::StreamingAssetsPath()
                                                       : options_.streamingAssetsDir;
        if (auto copy = AtomicFile::Read(dir / kStreamingConfigName); copy && !copy->empty()) {
            text = std::move(*copy);
            loadedFromStreaming_ = true;
        }
    }
    if (!loadedFromStreaming_) {
        auto file = options_.builtInConfigFile.empty() ? zumbra::Paths::ContentDir() / "Core" / "config.json"
                                                       : options_.builtInConfigFile;
        auto shipped = AtomicFile::Read(file);
        if (!shipped || shipped->empty()) {
            Log::Warning("Local config not found");
        } else {
            text = std::move(*shipped);
        }
    }
    ValidateHash(text);
    return text;
}

bool ConfigTools::ValidateHash(std::string_view text) {
    const std::string generated = GeneratedHash();
    const std::string actual = CryptographyUtility::MD5(text);
    hashValid_ = !generated.empty() && actual == generated;
    if (hashValid_ && !loadedFromStreaming_) {
        configHash_ = generated;
    } else {
        // Tie a patch to what is really in use, so a different text never inherits a patch made for another.
        configHash_ = actual;
        if (!loadedFromStreaming_ && !generated.empty() && !text.empty()) {
            Log::Warning("The shipped configuration differs from the one this build was made with.");
        }
    }
    return hashValid_;
}

void ConfigTools::LoadFromDisk(bool preferStreamingAssets) {
    std::string text = LoadConfigText(preferStreamingAssets);
    // Goes past LoadConfig because LoadConfigText has already validated this text.
    LoadValidated(text);
}

void ConfigTools::LoadConfig(std::string_view text) {
    ValidateHash(text);
    LoadValidated(text);
}

void ConfigTools::LoadValidated(std::string_view text) {
    // Empty text skips parsing and stays an empty object, so nodes fall back to their defaults.
    Json shipped = Json::object();
    if (!text.empty()) {
        try {
            shipped = ParseJsonText(text);
            // Valid JSON of another kind, such as [1], is thrown here to end in the same
            // ConfigCorruptedError as a syntax error.
            if (!shipped.is_object()) {
                throw std::invalid_argument(std::string("the configuration is a JSON ") +
                                            shipped.type_name() + ", not an object");
            }
        } catch (const std::exception& e) {
            Log::Error("Corrupted config file. Check config.json.");
            throw ConfigCorruptedError(e.what());
        }
    }
    Json live = shipped;
    std::error_code ec;
    if (std::filesystem::exists(PatchFilePath(), ec)) {
        auto& prefs = Prefs();
        // The patch counts only for the text it was made against; once the loaded text changes,
        // the hashes differ and it is dropped.
        if (prefs.GetString(kPatchedConfigHashKey) == configHash_) {
            auto patchText = AtomicFile::Read(PatchFilePath());
            std::optional<Json> patch;
            // The stored id is written last: a patch file that does not match it was never fully applied.
            if (patchText && CryptographyUtility::MD5(*patchText) == prefs.GetString(kLastPatchIdKey)) {
                patch = ParseObject(*patchText);
            }
            if (patch) {
                // Merging follows JSON Merge Patch: {"a":1,"b":2} with {"b":null,"c":3} becomes
                // {"a":1,"c":3}. Only live changes, so shipped stays the base for the next patch.
                live.merge_patch(*patch);
            } else {
                Log::Warning("The stored config patch is incomplete or damaged and was dropped.");
                DropStoredPatch();
            }
        } else {
            DropStoredPatch();
        }
    }
    config_.SetTrees(shipped, live);
}

void ConfigTools::DropStoredPatch() {
    auto& prefs = Prefs();
    prefs.SetString(kPatchedConfigHashKey, "");
    prefs.SetString(kLastPatchIdKey, "");
    AtomicFile::Remove(PatchFilePath());
    AtomicFile::Remove(CounterPatchFilePath());
    prefs.Flush();
}

PatchResult ConfigTools::ApplyPatch(std::string_view patchText) {
    Json patch;
    try {
        patch = ParseJsonText(patchText);
        if (!patch.is_object()) {
            throw std::invalid_argument(std::string("a patch is a JSON object, not a JSON ") +
                                        patch.type_name());
        }
    } catch (const std::exception& e) {
        Log::ErrorFormat("Unable to apply patch. Invalid json format. Details in exception:\n{0}", e.what());
        return PatchResult::InvalidJson;
    }

    // The id covers the raw text, so the same JSON with other spacing counts as a new patch.
    const std::string id = CryptographyUtility::MD5(patchText);
    auto& prefs = Prefs();
    std::error_code ec;
    const bool patchFileExists = std::filesystem::exists(PatchFilePath(), ec);
    const std::string lastId = prefs.GetString(kLastPatchIdKey);
    // The file must still exist too, or a patch whose file was lost could not be stored again by
    // sending it once more.
    if (!lastId.empty() && lastId == id && patchFileExists) {
        Log::Info("New patch is identical to currently applied one");
        return PatchResult::Identical;
    }

    // Copied before the live tree is replaced: the counter-patch needs the values as they are
    // before this patch.
    const Json live = config_.tree().json();
    Json counter;
    if (patchFileExists && prefs.GetString(kPatchedConfigHashKey) == configHash_) {
        auto counterText = AtomicFile::Read(CounterPatchFilePath());
        std::optional<Json> previous;
        if (counterText && !counterText->empty()) previous = ParseObject(*counterText);
        // Going on without it would record values set by the last patch as if they were the
        // originals.
        if (!previous) {
            Log::Error(
                "Can't load last patch's counter-patch. To prevent data corruption, merge won't happen!");
            return PatchResult::MissingCounterPatch;
        }
        counter = ThreeWayMerge(patch, &*previous, &live);
    } else {
        counter = ThreeWayMerge(patch, nullptr, &live);
    }

    // Read before the first write, which replaces them; an empty optional is later restored by
    // removing the file.
    const auto oldPatch = AtomicFile::Read(PatchFilePath());
    const auto oldCounter = AtomicFile::Read(CounterPatchFilePath());
    std::string error;
    // The && stops at a failed counter-patch, so the patch file is not written without one.
    bool written = AtomicFile::Write(CounterPatchFilePath(), counter.dump(2), &error) &&
                   AtomicFile::Write(PatchFilePath(), patchText, &error);
    if (!written) {
        Log::Error("Could not save patch on the disk because of I/O Exception");
        Log::WarningFormat("[Config] {0}", error);
        // Put back what was there, so the stored patch stays the one the stored keys describe.
        auto restore = [](const std::filesystem::path& path, const std::optional<std::string>& text) {
            if (text) {
                AtomicFile::Write(path, *text);
            } else {
                AtomicFile::Remove(path);
            }
        };
        restore(CounterPatchFilePath(), oldCounter);
        restore(PatchFilePath(), oldPatch);
        return PatchResult::IoError;
    }

    // Set only after both files are written, since loading accepts a patch file only if its MD5
    // equals this id.
    prefs.SetString(kLastPatchIdKey, id);
    prefs.SetString(kPatchedConfigHashKey, configHash_);
    const bool flushed = prefs.Flush();

    // Starts from the shipped tree, so patches replace each other instead of adding up: with
    // shipped {"a":1,"b":2}, {"a":5} followed by {"b":7} leaves {"a":1,"b":7}.
    Json updated = config_.shippedTree().json();
    updated.merge_patch(patch);
    config_.SetLiveTree(updated);

    // By now the patch is live for this run; the error says only that the stored keys were not
    // saved.
    if (!flushed) {
        Log::Error("Could not save patch on the disk because of I/O Exception");
        return PatchResult::IoError;
    }
    return PatchResult::Applied;
}

bool ConfigTools::IsConfigFileUnchanged() {
    const std::string stored = Prefs().GetString(kPatchedConfigHashKey);
    return stored.empty() || stored == configHash_;
}

void ConfigTools::ResetConfigCache() {
    config_.ResetCache();
}

// Walks only the keys of a and takes the restore value from b first, then c, else null. Say key x
// was 1 originally, the last patch made it 5 and a new one sets 9: b holds 1, c holds 5, and 1 is
// recorded. Without b the 5 would pass for the original.
Json ConfigTools::ThreeWayMerge(const Json& a, const Json* b, const Json* c) {
    Json result = Json::object();
    if (!a.is_object()) return result;
    for (auto it = a.begin(); it != a.end(); ++it) {
        const std::string& key = it.key();
        const Json* before = Member(b, key);
        const Json* live = Member(c, key);
        if (it.value().is_object()) {
            if (before) {
                // The earlier counter-patch knows the original; an object there still has gaps the live tree
                // fills.
                result[key] = before->is_object() ? ThreeWayMerge(it.value(), before,
                                                                  live && live->is_object() ? live : nullptr)
                                                  : *before;
            } else if (live) {
                result[key] = live->is_object() ? ThreeWayMerge(it.value(), nullptr, live) : *live;
            } else {
                // The patch adds a whole object here, so a single null is enough to remove it
                // again and nothing below it is walked.
                result[key] = nullptr;
            }
        } else {
            // A JSON null in before wins over live, because it means the key did not exist
            // originally.
            result[key] = before ? *before : live ? *live : Json(nullptr);
        }
    }
    return result;
}

}  // namespace vornix
