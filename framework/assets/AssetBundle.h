#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vornix {

// A bundle of engine assets loaded from one file. The engine keeps no bundle format of its own, so a
// bundle here is the file's bytes under a name, the file's name without extension; one bundle per
// name may be loaded at a time, until it is unloaded.
class AssetBundle {
public:
    const std::string& name() const { return name_; }
    const std::filesystem::path& path() const { return path_; }
    const std::string& data() const { return data_; }

    // Forgets the bundle, so a bundle of its name can be loaded again.
    void Unload();
    static std::shared_ptr<AssetBundle> FindLoaded(std::string_view name);
    static std::vector<std::shared_ptr<AssetBundle>> AllLoaded();
    static void UnloadAll();

    using Progress = std::function<void(float progress)>;
    using Done = std::function<void(std::shared_ptr<AssetBundle> bundle)>;
    // Reads the file on a worker thread; progress and done come on the main thread. done gets none
    // when the file cannot be read or a bundle of the same name is already loaded.
    static void LoadFromFileAsync(std::filesystem::path path, Progress progress, Done done);

    AssetBundle(std::string name, std::filesystem::path path, std::string data)
        : name_(std::move(name)), path_(std::move(path)), data_(std::move(data)) {}

private:
    std::string name_;
    std::filesystem::path path_;
    std::string data_;
};

}  // namespace vornix
