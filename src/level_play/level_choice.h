#pragma once
// The level the player chose in the menu (1 to 50), shared by the menu and the level manager
// for the whole run. It starts at 0; the menu sets it, the next-level button adds 1.
// Scripts and tests reach it as "MainMenu.CurrentLevel", its name in the menu.

namespace kb {

struct LevelChoice {
    static int CurrentLevel;
};

}  // namespace kb
