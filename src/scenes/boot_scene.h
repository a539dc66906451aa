#pragma once
// The boot scene (build index 0), the first scene the game opens: the boot steps, then the
// splash scene.

namespace kb {

class Engine;

void build_boot_scene(Engine& engine);

}  // namespace kb
