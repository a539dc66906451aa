#pragma once
// How a surface looks: a base colour (sRGB, with alpha; below 1 it is see-through), an
// optional texture multiplied with it, a glow that shade does not darken (lamps, lit brake
// lights), whether light and shadow fall on it, and the strength of its highlight.
#include <memory>

#include "engine/core/math_types.h"
#include "engine/render/pixel_image.h"

namespace kb {

struct Material {
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    // Multiplied with `color`; repeated `texture_scale` times across the mesh's 0..1 square.
    std::shared_ptr<const PixelImage> texture;
    Vec2 texture_scale{1.0f, 1.0f};
    // Added after lighting (0 = no glow).
    Vec3 emission{0.0f};
    // An unlit surface shows its colour as it is, in sun or shade (lamps, light columns).
    bool lit = true;
    // Shininess of the highlight from the sun; 0 for matte surfaces such as asphalt.
    float specular = 0.15f;

    static Material colored(const Vec4& c) {
        Material m;
        m.color = c;
        return m;
    }
};

// Colour from a 0xRRGGBB value, in sRGB.
inline Vec4 rgb_hex(unsigned hex, float alpha = 1.0f) {
    return {static_cast<float>((hex >> 16) & 0xff) / 255.0f,
            static_cast<float>((hex >> 8) & 0xff) / 255.0f, static_cast<float>(hex & 0xff) / 255.0f,
            alpha};
}

}  // namespace kb
