/*
 * Holds the table of car models and turns an entry into a drawn body: the entry's box, style and
 * paint are joined with the wheel layout from the physics settings, and the result hangs under the
 * car as one child object.
 */
#include "world/car_models.h"

#include "engine/core/engine.h"
#include "engine/physics/car_builder.h"

namespace kb {

// Masses and body boxes are what the levels are proven with; only the shapes are looks.
const CarModel kCarModels[kCarModelCount] = {
    {"car1",
     "Hatchback",
     1150.0f,
     {1.75f, 1.05f, 4.0f},
     {0.16f, 0.45f, 0.85f, 1.0f},
     BodyStyle::Hatchback},
    {"car2", "Saloon", 1300.0f, {1.8f, 1.1f, 4.4f}, {0.95f, 0.78f, 0.12f, 1.0f}, BodyStyle::Saloon},
    {"car3",
     "Estate",
     1420.0f,
     {1.85f, 1.15f, 4.6f},
     {0.92f, 0.94f, 0.96f, 1.0f},
     BodyStyle::Estate},
    {"car4", "Van", 1500.0f, {1.9f, 1.35f, 4.7f}, {0.22f, 0.6f, 0.36f, 1.0f}, BodyStyle::Van},
};

BodyFrame car_model_frame(const CarModel& model, float floor) {
    // Default settings, so wheel radius, wheelbase and track are the same for every model:
    // changing a model's body box does not move its wheels.
    const CarSettings settings;
    BodyFrame frame;
    frame.body = model.body;
    frame.floor = floor;
    frame.wheel_radius = settings.wheel.radius;
    frame.wheelbase = settings.wheelbase;
    frame.track = settings.track;
    return frame;
}

void add_car_model_look(GameObject& car, const CarModel& model, float floor) {
    GameObject& look = car.engine().create_object("Look", &car);
    add_car_body(look, model.style, car_model_frame(model, floor), model.paint);
}

}  // namespace kb
