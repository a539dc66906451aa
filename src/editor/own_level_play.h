#pragma once
// Plays a player's own layout in the gameplay scene, in a slot of its own: the menu's chosen
// level stays as it was, the finish panel offers no next level, and the layout's best stars
// and time go under keys of its own id; neither the level list's progress nor the cash moves.
#include "levels/level_file.h"

namespace kb {

class Engine;

// Puts the layout in the gameplay scene's own-layout slot. Its progress zones are left out:
// an own layout writes nothing to the saved progress but its own best.
void choose_own_level(const LevelLayout& layout);
// Chooses the layout and opens the gameplay scene on it.
void play_own_level(Engine& engine, const LevelLayout& layout);
// Forgets the chosen own layout (the next gameplay scene plays the menu's level).
void clear_own_level();

}  // namespace kb
