/*
 * Reads, replaces and deletes whole files. Write fills and syncs a file named like the target plus
 * ".tmp", then renames it over the target, and a failure after that file is opened closes and
 * removes it. Write and Remove finish by syncing the folder whose entry changed. Errors leave
 * through Fail as text for the caller.
 */
#include "framework/core/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace vornix {

namespace {

bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

// Reads errno, so it must run before any other call that can change it, such as the close in the
// failure paths.
std::string Errno(const char* what, const std::filesystem::path& path) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

// Syncing a file covers its contents; the folder needs its own sync for a rename or removal to
// survive a crash. An empty folder means the current one.
void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // best effort: the rename itself already happened
    ::close(fd);
}

}  // namespace

bool AtomicFile::Write(const std::filesystem::path& path, std::string_view text, std::string* error) {
    const auto folder = path.parent_path();
    std::error_code ec;
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
        if (ec) return Fail(error, "cannot create folder " + folder.string() + ": " + ec.message());
    }
    auto temp = path;
    temp += ".tmp";
    // The temporary file is always a new one: a left-over file or a link planted under its name
    // is removed (unlink never follows a link), so the write can never land anywhere else.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST && ::unlink(temp.c_str()) == 0)
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(error, Errno("cannot create", temp));
    const char* data = text.data();
    std::size_t left = text.size();
    // A write may take only part of the data: if 4 of 10 bytes go out, the next round starts 4
    // further with 6 left. Empty text skips the loop and gives an empty file.
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::string message = Errno("cannot write", temp);
            ::close(fd);
            std::filesystem::remove(temp, ec);
            return Fail(error, message);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // Must come before the rename, or a crash could leave the target's name on data that never
    // reached the disk.
    if (::fsync(fd) != 0) {
        std::string message = Errno("cannot sync", temp);
        ::close(fd);
        std::filesystem::remove(temp, ec);
        return Fail(error, message);
    }
    if (::close(fd) != 0) {
        std::string message = Errno("cannot close", temp);
        std::filesystem::remove(temp, ec);
        return Fail(error, message);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        std::string message = Errno("cannot replace", path);
        std::filesystem::remove(temp, ec);
        return Fail(error, message);
    }
    SyncFolder(folder);
    return true;
}

std::optional<std::string> AtomicFile::Read(const std::filesystem::path& path) {
    std::error_code ec;
    // Folders and missing files give none, while an empty file gives an empty string.
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(text).str();
}

bool AtomicFile::Remove(const std::filesystem::path& path, std::string* error) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    // A missing file does not set ec, so it counts as removed.
    if (ec) return Fail(error, "cannot delete " + path.string() + ": " + ec.message());
    SyncFolder(path.parent_path());
    return true;
}

}  // namespace vornix
