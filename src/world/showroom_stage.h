#pragma once
// The stage the splash and the menu show their cars on: a lot with a turntable in its middle,
// the sun, and a camera orbiting the turntable on its own (and by drags).
namespace kb {

class Engine;
class GameObject;
struct CarModel;

struct ShowroomStage {
    GameObject* turntable = nullptr;  // cars stand on its top, at its origin
    GameObject* camera = nullptr;
};

// `turn_speed` is the orbit camera's own turning factor (0 holds it still).
ShowroomStage build_showroom_stage(Engine& engine, float turn_speed);
// A car to look at (no physics): its body, and tyres where its wheels would stand, on `parent`.
GameObject& build_display_car(Engine& engine, const CarModel& model, GameObject& parent);

}  // namespace kb
