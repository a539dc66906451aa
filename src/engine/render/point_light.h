#pragma once
// A light that shines in every direction from its object's position, fading out at its
// range: brake lights, reverse lights, lamps. Switched with the component's enabled flag
// or its object's active flag.
#include "engine/core/component.h"
#include "engine/core/math_types.h"

namespace kb {

class PointLight : public Component {
    KB_COMPONENT(PointLight)
  public:
    PointLight() = default;
    PointLight(const Vec3& color, float intensity, float range)
        : color(color), intensity(intensity), range(range) {}

    Vec3 color{1.0f};  // sRGB
    float intensity = 1.0f;
    float range = 5.0f;  // metres; no light beyond it
};

}  // namespace kb
