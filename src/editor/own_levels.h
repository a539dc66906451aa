#pragma once
// The player's own layouts: level files named by their id in the levels folder beside the
// save, written whole (a new file built beside its place and renamed in, so a crash or a full
// disk never leaves half a level), each checked by the level checks before it is written and
// read back after.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "levels/level_file.h"

namespace kb {

// The most own layouts listed: a folder with more lists the first by name.
inline constexpr std::size_t kMaxOwnLevels = 500;

// `levels/` in the data folder, beside the save.
std::filesystem::path own_levels_dir(const std::filesystem::path& data_dir);

// Writes `bytes` to `file` and flushes it to the disk; returns 0, or the errno of the step
// that failed. Tests hand in one that fails as a full or read-only disk does.
using LevelFileWriter =
    std::function<int(const std::filesystem::path& file, const std::string& bytes)>;
int write_level_file_bytes(const std::filesystem::path& file, const std::string& bytes);

struct OwnLevelSave {
    bool ok = false;
    std::string message;  // why not, in the player's words
    std::filesystem::path file;
    // The disk refused it (full, read-only) and nothing changed: the same save may go
    // through later, unlike a layout the checks refuse.
    bool disk_refused = false;
};

// Saves a layout with an id as <dir>/<id>.json, replacing an older save of the same id. A
// layout the level checks refuse is not written; a layout with no proven drive is saved as a
// draft, which is listed but cannot be played. On a full or read-only folder nothing on the
// disk changes and the message says so, as a refused save of progress does.
OwnLevelSave save_own_level(const std::filesystem::path& dir, const LevelLayout& layout,
                            const LevelFileWriter& write = write_level_file_bytes);

struct OwnLevel {
    std::string id;
    std::filesystem::path file;
    LevelLayout layout;
    bool playable = false;  // checked, with a proven route and a par time
    std::string problem;    // why a file cannot be played (damaged, not proven), else empty
};

// Every own layout in `dir`, by id. A file that does not load is listed with its problem.
std::vector<OwnLevel> list_own_levels(const std::filesystem::path& dir);

// An id no listed layout has: "lot-1", "lot-2", ...
std::string free_own_level_id(const std::vector<OwnLevel>& levels);

// The level checks' faults for an own layout, with a route and par time asked for when
// `playable`; empty when sound.
std::vector<std::string> own_level_faults(const LevelLayout& layout, bool playable);

}  // namespace kb
