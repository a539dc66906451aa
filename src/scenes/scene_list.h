#pragma once
// The game's scenes by build index and name.

namespace kb {

class Engine;

void register_scenes(Engine& engine);

}  // namespace kb
