#pragma once
// The gameplay scene (build index 2): the level manager and its panels, the ad manager, the
// ground, the four cars, the camera and the 50 level layouts read from assets/levels/.
#include <optional>
#include <vector>

#include "levels/level_file.h"

namespace kb {

class Engine;
class GameObject;
struct LevelSet;

// The four cars of the showroom, equipped for driving, at the layout's start; only the first
// is active.
std::vector<GameObject*> build_gameplay_cars(Engine& engine,
                                             const std::optional<LevelLayout>& layout);

void register_gameplay_scene(Engine& engine);
// Builds the scene's objects from layouts already read (benchmarks build it directly).
void build_gameplay_scene(Engine& engine, const LevelSet& levels);

}  // namespace kb
