#include "apps/zumbra/ConfigCommands.h"

#include <CLI/CLI.hpp>
#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

#include "apps/zumbra/Options.h"
#include "apps/zumbra/Snapshot.h"
#include "engine/core/Paths.h"
#include "engine/storage/DataFolderLock.h"
#include "engine/storage/SettingsStore.h"
#include "framework/core/ApplicationPaths.h"
#include "framework/core/AtomicFile.h"
#include "framework/core/Config.h"
#include "framework/core/ConfigTools.h"
#include "framework/core/Core.h"
#include "framework/core/PropertyTree.h"

namespace zumbra::app {

namespace {

struct ToolArgs {
    std::vector<std::string> positional;
    std::optional<std::filesystem::path> dataDir;
};

ToolArgs ParseToolArgs(const std::vector<std::string>& args, std::size_t from) {
    ToolArgs out;
    CLI::App cmd("zumbra " + args.front());
    cmd.add_option("arguments", out.positional);
    Folder(cmd.add_option("--data-dir", out.dataDir)->type_name("a folder"));
    ParseOptions(cmd, std::vector<std::string>(args.begin() + std::ptrdiff_t(from), args.end()));
    return out;
}

std::filesystem::path UseDataDir(const ToolArgs& a) {
    if (a.dataDir) Paths::SetDataDir(*a.dataDir);
    vornix::ApplicationPaths::CacheRuntimeValues();
    return Paths::DataDir() / "settings.db";
}

// The configuration tools may write the save: like a game, they hold its folder while they run.
std::unique_ptr<DataFolderLock> HoldDataDir(const std::filesystem::path& store) {
    std::string error;
    auto lock = DataFolderLock::Acquire(store.parent_path(), &error);
    if (!lock) throw std::runtime_error(error);
    return lock;
}

// The game's store, opened only when the configuration actually needs a stored key.
class LazyStore {
public:
    explicit LazyStore(std::filesystem::path path) : path_(std::move(path)) {}
    SettingsStore& Get() {
        if (!store_) store_ = std::make_unique<SettingsStore>(path_);
        return *store_;
    }
    // Why the store, once opened, cannot be saved to; empty when it can or was never opened.
    std::string Problem() const {
        if (!store_ || store_->canSave()) return {};
        return fmt::format("cannot use the save {}: {}", path_.string(), store_->lastError());
    }

private:
    std::filesystem::path path_;
    std::unique_ptr<SettingsStore> store_;
};

// Points Core's configuration loader at the store for the length of one command.
class ToolConfig {
public:
    explicit ToolConfig(LazyStore& store) {
        vornix::ConfigToolsOptions options;
        options.prefs = [&store]() -> SettingsStore& { return store.Get(); };
        vornix::Core::ConfigTools().Configure(std::move(options));
    }
    ~ToolConfig() { vornix::Core::ConfigTools().Configure({}); }
    ToolConfig(const ToolConfig&) = delete;
    ToolConfig& operator=(const ToolConfig&) = delete;
};

bool LoadEffectiveConfig() {
    try {
        vornix::Core::ConfigTools().LoadFromDisk(true);
        return true;
    } catch (const vornix::ConfigCorruptedError& e) {
        fmt::print(stderr, "zumbra: the shipped configuration is corrupt: {}\n", e.what());
        return false;
    }
}

bool IsJsonObject(const std::string& text) {
    try {
        return vornix::ParseJsonText(text).is_object();
    } catch (const std::exception&) {
        return false;
    }
}

int ShowConfig(const ToolArgs& a) {
    if (!a.positional.empty()) throw UsageError("config show takes no arguments");
    const auto path = UseDataDir(a);
    const auto lock = HoldDataDir(path);
    LazyStore store(path);
    ToolConfig scope(store);
    if (!LoadEffectiveConfig()) return 1;
    if (const std::string problem = store.Problem(); !problem.empty()) throw std::runtime_error(problem);
    fmt::print("{}\n", vornix::Core::Config().tree().ToJson(2));
    return 0;
}

int ApplyPatchFile(const ToolArgs& a) {
    if (a.positional.size() != 1) throw UsageError("config apply-patch needs one patch file");
    const std::filesystem::path file = a.positional[0];
    auto text = vornix::AtomicFile::Read(file);
    if (!text) {
        fmt::print(stderr, "zumbra: cannot read {}\n", file.string());
        return 1;
    }
    const auto path = UseDataDir(a);
    // A patch that is no JSON object is refused before the save is even held, let alone loaded.
    const bool object = IsJsonObject(*text);
    const auto lock = object ? HoldDataDir(path) : nullptr;  // until the store is closed
    LazyStore store(path);
    ToolConfig scope(store);
    vornix::PatchResult result;
    if (!object) {
        result = vornix::Core::ConfigTools().ApplyPatch(*text);
    } else {
        // A patch is written with stored keys: a save that cannot take them is refused first.
        store.Get();
        if (const std::string problem = store.Problem(); !problem.empty()) throw std::runtime_error(problem);
        if (!LoadEffectiveConfig()) return 1;
        result = vornix::Core::ConfigTools().ApplyPatch(*text);
    }
    switch (result) {
        case vornix::PatchResult::Applied:
            fmt::print("patch applied\n");
            return 0;
        case vornix::PatchResult::Identical:
            fmt::print("patch already applied\n");
            return 0;
        default:
            fmt::print(stderr, "zumbra: patch refused ({})\n", vornix::PatchResultName(result));
            return 1;
    }
}

}  // namespace

int RunConfigCommand(const std::vector<std::string>& args) {
    if (args.empty()) throw UsageError("config needs show or apply-patch");
    const ToolArgs a = ParseToolArgs(args, 1);
    if (args[0] == "show") return ShowConfig(a);
    if (args[0] == "apply-patch") return ApplyPatchFile(a);
    throw UsageError(fmt::format("unknown config command \"{}\"", args[0]));
}

int RunPrefsCommand(const std::vector<std::string>& args) {
    if (args.empty() || args[0] != "dump") throw UsageError("prefs needs dump");
    const ToolArgs a = ParseToolArgs(args, 1);
    if (!a.positional.empty()) throw UsageError("prefs dump takes no arguments");
    const auto path = UseDataDir(a);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) && !std::filesystem::is_symlink(path, ec)) {
        fmt::print("{{}}\n");  // nothing stored yet; do not create the store just to read it
        return 0;
    }
    // A read: a damaged store is reported, never moved aside or replaced.
    SettingsStore store(path, SettingsStore::Access::ReadOnly);
    if (!store.lastError().empty()) {
        fmt::print(stderr, "zumbra: cannot read {}: {}\n", path.string(), store.lastError());
        return 2;
    }
    fmt::print("{}\n", PrefsJson(store));
    return 0;
}

}  // namespace zumbra::app
