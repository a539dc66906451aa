#pragma once
// The driving controls of the gameplay scene, laid out for two thumbs on a landscape phone:
// the left thumb has the arrows ("Left", "Right") or the steering wheel ("steeringWheel"), and
// in the tilt scheme the brake; the right thumb has the pedals ("Accelerate", "Brake") and the
// gear lever ("ReverseButton" with "GearBox"/"gearLever"). Up top, away from the thumbs: the
// scheme switch ("ControllerChangeSteering", "ControllerChangeTilt",
// "ControllerChangeButtons"; one shows at a time) on the left, the camera switch
// ("ChangeCamera") on the right under the pause button. The object "General" carries the
// controls, the keyboard and pad mapping and the pause on focus loss; "MainCamera" gets the
// chase camera, following the player's car.
#include <vector>

namespace kb {

class Engine;
class GameManager;
class GameObject;

// `cars` are the scene's cars, each already equipped; the saved choice picks the player's.
// With no level manager (the practice yard) losing the focus pauses nothing.
void build_gameplay_controls(Engine& engine, GameManager* manager,
                             const std::vector<GameObject*>& cars);

// The car the level manager will show for the saved choice ("car1" to "car4" reading 1, the
// last such key winning), else the first car that is active in the scene.
GameObject* player_car(Engine& engine, const std::vector<GameObject*>& cars);

}  // namespace kb
