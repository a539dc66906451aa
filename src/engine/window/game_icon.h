#pragma once
// The game's icon: a red car seen from above, parked in a bay marked out on asphalt, on a
// rounded square. Drawn in code, so the window carries it and the build writes the same
// picture into the icon theme's sizes (packaging/icon/draw_icon.cpp). Uses no SDL.
#include <vector>

namespace kb {

// The icon as `size` x `size` RGBA pixels, rows from the top, with 4 x 4 samples a pixel.
std::vector<unsigned char> draw_game_icon(int size);

}  // namespace kb
