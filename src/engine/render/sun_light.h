#pragma once
// The scene's daylight: a sun shining along its object's +z, casting shadows, with the
// ambient light and the colours of the sky. A scene without one gets a fair-weather
// default.
#include "engine/core/component.h"
#include "engine/core/math_types.h"

namespace kb {

// The sun's settings, shared by the component and the renderer's view of the scene.
struct SunSettings {
    Vec3 color{1.0f, 0.96f, 0.88f};  // sRGB
    float intensity = 0.85f;
    // Light from the sky on surfaces facing up, and bounced from the ground on those
    // facing down.
    Vec3 ambient_sky{0.62f, 0.70f, 0.80f};
    Vec3 ambient_ground{0.42f, 0.40f, 0.36f};
    float ambient_intensity = 0.5f;
    // Sky gradient, from the horizon to straight up.
    Vec3 sky_horizon{0.85f, 0.91f, 0.96f};
    Vec3 sky_zenith{0.35f, 0.58f, 0.86f};
    bool shadows = true;
    // Shadows are drawn up to this distance from the camera.
    float shadow_distance = 50.0f;
    // Haze toward the horizon colour between these distances from the camera.
    float fog_start = 80.0f;
    float fog_end = 400.0f;
    // Height of the distant hills and skyline round the horizon (1 as made, 0 for none).
    float skyline = 1.0f;
};

class SunLight : public Component, public SunSettings {
    KB_COMPONENT(SunLight)
};

}  // namespace kb
