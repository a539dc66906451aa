/*
 * Copies the car's speed to a label each frame, and does nothing until both are set.
 */
#include "vehicle_controls/speedometer.h"

#include <cmath>

#include "engine/ui/text.h"
#include "vehicle_controls/car_controller.h"

namespace kb {

std::string Speedometer::reading(float kmh) {
    // The sign is dropped, so -12.4 reads "12 km/h"; NaN and infinity, which lround cannot
    // convert, read as 0.
    const long whole = std::isfinite(kmh) ? std::lround(std::fabs(kmh)) : 0;
    return std::to_string(whole) + " km/h";
}

void Speedometer::update() {
    if (car && label) {
        label->set_text(reading(car->current_speed()));
    }
}

KB_REGISTER_COMPONENT(Speedometer) {
    c.field("car", &Speedometer::car).field("label", &Speedometer::label);
}

}  // namespace kb
