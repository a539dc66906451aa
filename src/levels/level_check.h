#pragma once
// Checks of a level layout beyond its file format, the ones a player would notice: the start,
// the bay and the route lie on the lot, the bay's far side is closed by a barrier, the car
// does not start facing a barrier within a car length, and the route ends in the bay.
#include <cstddef>
#include <string>
#include <vector>

#include "levels/level_file.h"

namespace kb {

// The most pieces a level may have: more would take too long to build and to simulate for
// the level to be played.
inline constexpr std::size_t kMaxLevelPieces = 10000;

// One text per fault, each naming the field at fault; empty when the layout is sound.
std::vector<std::string> check_layout(const LevelLayout& layout);

// Every shipped level: "level 7: ok" or "assets/levels/level07.json: finish: ..." lines.
// Returns false when any level is wrong.
bool check_all_levels(std::vector<std::string>& lines);

}  // namespace kb
