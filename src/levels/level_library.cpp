/*
 * Tries each level number in turn and fills the slot of every layout found on disk.
 */
#include "levels/level_library.h"

#include <filesystem>

#include "engine/core/log.h"

namespace kb {

LevelSet load_levels(int current_level) {
    LevelSet set;
    int missing = 0;
    for (int level = 1; level <= kLevelCount; ++level) {
        const std::filesystem::path file = level_file_path(level);
        // The current level skips this test, so its absence reaches load_level_file as an error
        // instead of being counted.
        if (level != current_level && !std::filesystem::exists(file)) {
            ++missing;
            continue;
        }
        set.layouts[level - 1] = load_level_file(file, level);
    }
    if (missing > 0) {
        log_info(std::to_string(kLevelCount - missing) + " level layouts shipped; the other " +
                 std::to_string(missing) + " levels are empty");
    }
    return set;
}

}  // namespace kb
