#include "engine/store/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace kb {

DataFolderLock::DataFolderLock(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error_ = "cannot create the data folder '" + folder.string() + "': " + ec.message();
        return;
    }
    // The folder itself is locked, not a file in it: a file can be deleted from under a
    // running game, and the next copy would then lock a new file of the same name.
    const std::filesystem::path file = folder;
    const int fd = ::open(file.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error_ = "cannot open the data folder '" + file.string() + "': " + std::strerror(errno);
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        ::close(fd);
        taken_by_another_ = why == EWOULDBLOCK;
        error_ = why == EWOULDBLOCK
                     ? "another copy of the game is already running with the data folder '" +
                           folder.string() + "'"
                     : "cannot lock '" + file.string() + "': " + std::strerror(why);
        return;
    }
    fd_ = fd;
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) {
        ::close(fd_);  // closing releases the lock
    }
}

}  // namespace kb
