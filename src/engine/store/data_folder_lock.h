#pragma once
// One game per data folder: an advisory lock on the folder itself, held for the whole run, so
// a second copy of the game never writes the same save at the same time. No file in the folder
// carries the lock, so deleting one cannot let a second copy in.
#include <filesystem>
#include <string>

namespace kb {

class DataFolderLock {
  public:
    // Takes the lock on `folder` (creating the folder if needed). On failure, held() is
    // false and error() says why in words for the player.
    explicit DataFolderLock(const std::filesystem::path& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    bool held() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }
    // Whether the lock was refused because another running copy holds it.
    bool taken_by_another() const { return taken_by_another_; }

  private:
    int fd_ = -1;
    std::string error_;
    bool taken_by_another_ = false;
};

}  // namespace kb
