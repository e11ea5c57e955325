// libFuzzer target: any patch text applied over the shipped configuration, then a restart and a second
// patch. Must never crash and never write anywhere but the two patch files of the data folder.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "engine/storage/SettingsStore.h"
#include "framework/core/Config.h"
#include "framework/core/ConfigTools.h"
#include "framework/core/LoggerOutput.h"

namespace fs = std::filesystem;

namespace {

struct Sandbox {
    fs::path root;
    fs::path persistent;
    fs::path workingDir;
    zumbra::SettingsStore store;  // in memory

    Sandbox() {
        root = fs::temp_directory_path() / ("zumbra-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(root);
        persistent = root / "data" / "persistent";
        workingDir = root / "cwd";
        fs::create_directories(persistent);
        fs::create_directories(workingDir);
        // Relative writes, if any slipped through, would land here and be caught.
        fs::current_path(workingDir);
        vornix::EngineConsoleOutput::SetWriter(
            [](vornix::Severity, std::string_view, const zumbra::SceneObject*) {});
    }

    vornix::ConfigToolsOptions Options() {
        vornix::ConfigToolsOptions o;
        o.builtInConfigFile = fs::path(ZUMBRA_CONTENT_DIR) / "Core" / "config.json";
        o.streamingAssetsDir = root / "data" / "StreamingAssets";
        o.persistentDataDir = persistent;
        o.prefs = [this]() -> zumbra::SettingsStore& { return store; };
        return o;
    }

    void CheckFiles() const {
        static const std::set<std::string> allowed = {"lastPatch.json", "lastCounterPatch.json"};
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            if (e.is_directory()) continue;
            if (e.path().parent_path() != persistent || !allowed.count(e.path().filename().string())) {
                std::fprintf(stderr, "unexpected file written: %s\n", e.path().c_str());
                std::abort();
            }
        }
    }
};

Sandbox& Box() {
    static Sandbox* box = new Sandbox();
    return *box;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& box = Box();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(box.persistent, ec)) fs::remove_all(e.path(), ec);
    box.store.DeleteAll();

    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        vornix::Config config;
        vornix::ConfigTools tools(config, box.Options());
        tools.LoadFromDisk(false);
        tools.ApplyPatch(text);
        tools.ApplyPatch(text);  // the identical-patch path
    }
    {
        // A restart loads the stored patch, and a second patch goes through the three-way merge.
        vornix::Config config;
        vornix::ConfigTools tools(config, box.Options());
        tools.LoadFromDisk(false);
        const std::string second = text.size() > 1 ? text.substr(0, text.size() / 2) + "}" : "{}";
        tools.ApplyPatch(second);
        tools.ApplyPatch(R"({"servicesFacade": {"initializeCoreAutomatically": false}, "new": {"a": [1]}})");
    }
    box.CheckFiles();
    return 0;
}
