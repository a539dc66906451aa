#pragma once
// The gameplay scene (build index 2): the level manager and its panels, the ad manager, the
// ground, the four cars, the camera and the 50 level layouts read from assets/levels/.
namespace kb {

class Engine;
struct LevelSet;

void register_gameplay_scene(Engine& engine);
// Builds the scene's objects from layouts already read (benchmarks build it directly).
void build_gameplay_scene(Engine& engine, const LevelSet& levels);

}  // namespace kb
