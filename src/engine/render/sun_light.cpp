/*
 * Registers SunLight as a component and ties each setting it inherits from SunSettings to a text
 * name, camelCase where the member has underscores; a setting added there needs its own line here
 * to be registered.
 */
#include "engine/render/sun_light.h"

namespace kb {

KB_REGISTER_COMPONENT(SunLight) {
    c.field("color", &SunLight::color)
        .field("intensity", &SunLight::intensity)
        .field("ambientSky", &SunLight::ambient_sky)
        .field("ambientGround", &SunLight::ambient_ground)
        .field("ambientIntensity", &SunLight::ambient_intensity)
        .field("skyHorizon", &SunLight::sky_horizon)
        .field("skyZenith", &SunLight::sky_zenith)
        .field("shadows", &SunLight::shadows)
        .field("shadowDistance", &SunLight::shadow_distance)
        .field("fogStart", &SunLight::fog_start)
        .field("fogEnd", &SunLight::fog_end)
        .field("skyline", &SunLight::skyline);
}

}  // namespace kb
