#pragma once
// The gameplay scene (build index 2): the level manager and its panels, the ad manager, the
// ground, the four cars, the camera and the 50 level layouts read from assets/levels/.
namespace kb {

class Engine;

void register_gameplay_scene(Engine& engine);

}  // namespace kb
