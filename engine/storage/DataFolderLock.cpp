/*
 * Takes an exclusive, non-blocking flock on the folder's own descriptor and hands that descriptor
 * to the returned object, whose destructor closes it.
 */
#include "engine/storage/DataFolderLock.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <fmt/std.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace zumbra {

std::unique_ptr<DataFolderLock> DataFolderLock::Acquire(const std::filesystem::path& folder,
                                                        std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return std::unique_ptr<DataFolderLock>();
    };
    if (folder.empty()) return fail("no data folder given");
    std::error_code ec;
    // The result in ec is not checked here: if the folder could not be made, the open below fails
    // and reports why.
    std::filesystem::create_directories(folder, ec);
    // Each call opens its own file description, which is what flock locks, so a second Acquire in
    // this process conflicts too. O_CLOEXEC keeps an exec'd child from inheriting the descriptor
    // and prolonging the lock.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOTDIR || errno == EEXIST)
            return fail(fmt::format("the data folder {} is not a folder", folder));
        return fail(fmt::format("cannot open the data folder {}: {}", folder, std::strerror(errno)));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close may overwrite errno.
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return fail(
                fmt::format("the data folder {} is in use by another zumbra (a game or a sim on the same "
                            "save); close that one first",
                            folder));
        return fail(fmt::format("cannot lock the data folder {}: {}", folder, std::strerror(err)));
    }
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(folder, fd));
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the folder ends the lock
}

}  // namespace zumbra
