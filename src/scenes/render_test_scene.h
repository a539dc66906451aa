#pragma once
// A small fixed scene for screenshots of the renderer: a lot with a painted finish bay,
// ordinary bays with parked cars, cones, a wall, the player's box car with its brake lights
// on, a sun and a camera behind the car. Not one of the game's scenes: tests and
// benchmarks build it directly.

namespace kb {

class Engine;

void build_render_test_scene(Engine& engine);

}  // namespace kb
