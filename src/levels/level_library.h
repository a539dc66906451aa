#pragma once
// Reads the shipped level layouts for one visit of the gameplay scene.
#include <array>
#include <optional>

#include "levels/level_file.h"

namespace kb {

constexpr int kLevelCount = 50;

struct LevelSet {
    // Entry k - 1 holds level k's layout, or nothing when its file is not shipped.
    std::array<std::optional<LevelLayout>, kLevelCount> layouts;
};

// Loads every shipped layout. A broken file is an error (LevelFileError naming the file and
// field), and so is a missing file for `current_level`, the level about to be played; other
// missing files leave their level empty.
LevelSet load_levels(int current_level);

}  // namespace kb
