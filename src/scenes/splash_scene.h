#pragma once
// The splash scene "Scene01": the game's name over a car on the turntable, under a slowly
// turning camera, for 7 s; then the menu. It starts the menu music, which plays on across
// every later scene.
namespace kb {

class Engine;

void build_splash_scene(Engine& engine);

}  // namespace kb
