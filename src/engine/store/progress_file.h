#pragma once
// Opens the player's saved progress in a data folder, with its backups: after every start
// on a good save that holds values the last two copies are kept in "backups"; a damaged save
// is kept aside (never deleted) and the newest good backup takes its place, as does a backup
// when the save is missing or empty. A kill at any step leaves the folder with a save (or,
// before the first one, with none) that the next start opens.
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

// The last attempt at quit: the waiting changes are saved, waiting up to `wait_ms` for a
// busy file. Returns what the player must be told when some could still not be saved (why,
// and the keys of the lost changes); empty when nothing was lost. Asked again with no write
// since, it gives the same answer at once, with no second wait.
std::string save_before_quit(Store& store, int wait_ms = 2000);

// Throws StoreOpenError for a file that is not saved progress (left untouched). When the disk
// refuses to open or make the save (full, failing), the store is detached: the game runs on
// the values in memory and keeps trying to save them. `vfs` names an SQLite file layer.
OpenedProgress open_progress(const std::filesystem::path& data_dir, const std::string& vfs = {});

}  // namespace kb
