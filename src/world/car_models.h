#pragma once
// The game's four cars, as the showroom shows them and the gameplay scene drives them: a
// small hatchback, a low saloon with a spoiler, a long estate with roof rails and a tall van.
// Each has its mass and body box (what the physics uses) and the shape and paint of its
// drawn body (what the player sees).
#include "engine/core/math_types.h"

namespace kb {

class GameObject;

// Proportions of the drawn body, as fractions of the body box.
struct CarShape {
    float lower;         // height of the lower body (bonnet, doors, boot)
    float cabin_length;  // length of the glasshouse
    float cabin_offset;  // where the glasshouse sits along the car (+ toward the front)
    float cabin_width;   // width of the roof
    bool spoiler;        // a wing over the boot
    bool roof_rails;     // two rails along the roof
    bool side_stripe;    // a pale stripe along both sides
};

struct CarModel {
    const char* name;  // the car's object, and its selection key ("car1" ...)
    const char* title;
    float mass;  // kg
    Vec3 body;   // m: width, height, length of the body box
    Vec4 paint;  // sRGB
    CarShape shape;
};

inline constexpr int kCarModelCount = 4;
extern const CarModel kCarModels[kCarModelCount];

// Draws a car's body on `car` (origin on the ground, +z forward), its underside `floor`
// metres above the ground: lower body, glasshouse, windows, lamps and the model's extras.
void add_car_model_look(GameObject& car, const CarModel& model, float floor);

}  // namespace kb
