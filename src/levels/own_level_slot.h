#pragma once
// The player's own layout the gameplay scene plays next (chosen in "My levels" or driven
// from the editor). The scene plays it only while run_fields::OwnLevel names its id, so a
// shipped level chosen later is never mistaken for it.
#include <optional>

#include "levels/level_file.h"

namespace kb {

inline std::optional<LevelLayout> own_level_slot;

}  // namespace kb
