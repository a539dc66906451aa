#pragma once
// Opens the player's saved progress in a data folder, with its backups: after every start
// on a good save the last two copies are kept in "backups"; a damaged save is moved aside
// (never deleted) and the newest good backup takes its place.
#include <filesystem>
#include <memory>
#include <string>

namespace kb {

class Store;

struct OpenedProgress {
    std::shared_ptr<Store> store;
    // What the player should be told about this start (a restored backup); empty if nothing.
    std::string notice;
};

inline constexpr const char* kProgressFileName = "progress.sqlite";
inline constexpr int kKeptBackups = 2;

// The backup file `n` (1 newest .. kKeptBackups oldest) of a data folder.
std::filesystem::path backup_file(const std::filesystem::path& data_dir, int n);

// Throws StoreOpenError for a file that is not saved progress (left untouched).
OpenedProgress open_progress(const std::filesystem::path& data_dir);

}  // namespace kb
