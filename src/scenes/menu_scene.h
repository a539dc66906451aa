#pragma once
// The menu scene (build index 1): the showroom stage with the four cars, the ad manager, the
// menu component and its five panels, laid out for a 1280 x 720 landscape screen.
namespace kb {

class Engine;

void build_menu_scene(Engine& engine);

}  // namespace kb
