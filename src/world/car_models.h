#pragma once
// The game's four cars, as the showroom shows them and the gameplay scene drives them: a
// small hatchback, a low saloon with a spoiler, a long estate with roof rails and a tall van.
// Each has its mass and body box (what the physics uses) and the shape and paint of its
// drawn body (what the player sees).
#include "engine/core/math_types.h"
#include "world/car_body.h"

namespace kb {

class GameObject;

struct CarModel {
    const char* name;  // the car's object, and its selection key ("car1" ...)
    const char* title;
    float mass;       // kg
    Vec3 body;        // m: width, height, length of the body box
    Vec4 paint;       // sRGB
    BodyStyle style;  // the drawn body
};

inline constexpr int kCarModelCount = 4;
extern const CarModel kCarModels[kCarModelCount];

// Where the model's drawn body stands: its body box `floor` metres above the ground and the
// wheels where the physics car has them.
BodyFrame car_model_frame(const CarModel& model, float floor);
// Draws a car's body on `car` (origin on the ground, +z forward) as a child "Look", its
// underside `floor` metres above the ground. The wheels are drawn on the wheel objects.
void add_car_model_look(GameObject& car, const CarModel& model, float floor);

}  // namespace kb
