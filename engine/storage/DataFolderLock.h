#pragma once
// One save belongs to one running program: a program that writes a data folder holds this for its
// whole run, so a second one (another process, or another hold in this one) is refused instead of
// the two overwriting each other's settings.
#include <filesystem>
#include <memory>
#include <string>

namespace zumbra {

class DataFolderLock {
public:
    // Holds `folder` (created when missing). Null when it cannot: *error then says why — another
    // program holds it, or the folder cannot be made or opened. The lock is on the folder itself, so
    // it adds no file to it; it ends with the object or the process.
    static std::unique_ptr<DataFolderLock> Acquire(const std::filesystem::path& folder, std::string* error);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    const std::filesystem::path& folder() const { return folder_; }

private:
    DataFolderLock(std::filesystem::path folder, int fd) : folder_(std::move(folder)), fd_(fd) {}
    std::filesystem::path folder_;
    int fd_ = -1;
};

}  // namespace zumbra
