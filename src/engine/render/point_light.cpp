/*
 * Registers the light's colour, intensity and range as named component fields.
 */
#include "engine/render/point_light.h"

namespace kb {

KB_REGISTER_COMPONENT(PointLight) {
    c.field("color", &PointLight::color)
        .field("intensity", &PointLight::intensity)
        .field("range", &PointLight::range);
}

}  // namespace kb
