#pragma once
// Looks at a progress file without changing it: opened read-only, its header, shape and
// pages are checked before the game ever opens it for writing.
#include <filesystem>
#include <string>
#include <unordered_map>

struct sqlite3;

namespace kb::store_detail {

// Every saved value, with the type of each checked; throws StoreOpenError otherwise.
std::unordered_map<std::string, int> load_values(sqlite3* conn, const std::filesystem::path& file);

// True when `file` holds nothing yet (missing, or empty with no log beside it): only such a
// file may be created as a new save.
bool is_new_save(const std::filesystem::path& file);

// True when `file` is an empty database with no table and no application id, as a first start
// killed before its table was committed once left behind: it holds nothing to keep.
bool is_unfinished_new_save(const std::filesystem::path& file, const std::string& vfs);

// A progress file must be a plain file: a folder, pipe or device is refused before it is
// read, so a start can never hang on one. Throws StoreOpenError.
void check_file_type(const std::filesystem::path& shown, const std::filesystem::path& file);

// Throws StoreDamagedError for a save of ours that cannot be read back whole, StoreOpenError
// for any other file that is not saved progress; `shown` names the file in the message.
// Returns the saved values. The file and its log are left byte for byte as they were.
std::unordered_map<std::string, int> check_save(const std::filesystem::path& shown,
                                                const std::filesystem::path& file,
                                                const std::string& vfs);

}  // namespace kb::store_detail
