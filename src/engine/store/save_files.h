#pragma once
// The file steps behind a save that must survive a kill at any moment: a new save built
// whole beside its place and renamed in, files kept aside (never deleted), syncs of files
// and folders, and the named steps at which a test may kill the game.
#include <filesystem>
#include <string>
#include <unordered_map>

namespace kb::store_detail {

// The environment variable naming the step at which the process kills itself with SIGKILL,
// as a kill -9 would. Unset (the normal case), nothing happens.
inline constexpr const char* kKillAtVariable = "KERBSIDE_TEST_KILL_AT";

// Every step a kill can be asked for, in the order a first start and a restore pass them.
inline constexpr const char* kFirstStartSteps[] = {
    "new-save:table", "new-save:wal", "new-save:synced", "new-save:renamed", "new-save:done"};
inline constexpr const char* kRestoreSteps[] = {"restore:copied",  "restore:checked",
                                                "aside:kept",      "aside:log-moved",
                                                "restore:swapped", "restore:done"};

// Kills the process here when the kill variable names `step`.
void kill_point(const char* step);

// Flushes a file, or a folder's list of names, to the disk; false if the disk refused.
bool sync_path(const std::filesystem::path& path);

// A name beside `file` that nothing has taken yet: "progress.sqlite.damaged-20261223-151200".
std::filesystem::path aside_name(const std::filesystem::path& file, const std::string& why);

// Keeps `file` and its log under aside_name() while leaving `file` itself in place (a second
// name for the same bytes, or a copy where the disk has no such names); the log beside
// `file` is then moved to the aside name, so it can never be replayed onto another file.
// Throws std::filesystem::filesystem_error when the file could not be kept.
std::filesystem::path keep_aside(const std::filesystem::path& file, const std::string& why);

// Removes the log and shared-memory index beside `file` when they hold nothing.
void remove_empty_side_files(const std::filesystem::path& file);

// The temporary file a new or restored save is built in before it is renamed into place.
std::filesystem::path temporary_save(const std::filesystem::path& file);
// Removes a temporary save an earlier start left behind, with its side files.
void remove_temporary_save(const std::filesystem::path& file);

// The disk refused the file steps of a start (full, or failing): the game can run on the
// values in memory and try again later.
struct DiskRefusal {
    std::string problem;  // in the player's words
};

// Builds a new, empty save whole (table, key index, application id, write-ahead log) in
// the temporary file, syncs it and renames it over `file`. Throws StoreOpenError when the
// file cannot be made, DiskRefusal when the disk is full or failing.
void build_new_save(const std::filesystem::path& shown, const std::filesystem::path& file,
                    const std::string& vfs);

// Why a step on the disk failed, in the player's words, from an SQLite result code.
std::string disk_problem(int sqlite_code, const char* message);
// True for the result codes of a full or failing disk.
bool is_disk_refusal(int sqlite_code);

}  // namespace kb::store_detail
