/*
 * Paints the icon by asking, for many points in a unit square, which shape each falls in.
 * draw_game_icon() takes a grid of points in each pixel and averages what sample() returns;
 * sample() tests the shapes with rounded_box() and lays their colours on one another with over(),
 * so later shapes cover earlier ones. Shapes are given as fractions of the icon's side, so one
 * drawing serves all sizes.
 */
#include "engine/window/game_icon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace kb {

namespace {

struct Colour {
    float r, g, b, a;
};

// Signed distance to a rounded rectangle centred at (cx, cy) with half sizes (hx, hy).
float rounded_box(float x, float y, float cx, float cy, float hx, float hy, float radius) {
    // Shrinking the box by the radius and taking the radius off the distance at the end is what
    // rounds the corners. For the background square, the centre gives qx = qy = -0.31 and a result
    // of -0.47 (inside), and x = 0.97, y = 0.5 gives 0.16 - 0.16 = 0, on the edge.
    const float qx = std::fabs(x - cx) - hx + radius;
    const float qy = std::fabs(y - cy) - hy + radius;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

void over(Colour& dst, const Colour& src) {
    // Colours are not premultiplied, so the mix is divided by the new alpha. The shadow's red over
    // asphalt gives 0.08 * 0.6 + 0.22 * 0.4 = 0.136.
    const float a = src.a + dst.a * (1.0f - src.a);
    if (a <= 0.0f) {
        dst = {0, 0, 0, 0};
        return;
    }
    dst.r = (src.r * src.a + dst.r * dst.a * (1.0f - src.a)) / a;
    dst.g = (src.g * src.a + dst.g * dst.a * (1.0f - src.a)) / a;
    dst.b = (src.b * src.a + dst.b * dst.a * (1.0f - src.a)) / a;
    dst.a = a;
}

// The icon at one point of the unit square (x right, y down).
Colour sample(float x, float y) {
    Colour c{0, 0, 0, 0};
    if (rounded_box(x, y, 0.5f, 0.5f, 0.47f, 0.47f, 0.16f) > 0.0f) {
        return c;
    }
    c = {0.22f, 0.24f, 0.27f, 1.0f};  // asphalt
    const Colour paint{0.97f, 0.93f, 0.55f, 1.0f};
    // The bay: two side lines and the far line.
    if (rounded_box(x, y, 0.24f, 0.52f, 0.035f, 0.30f, 0.02f) <= 0.0f ||
        rounded_box(x, y, 0.76f, 0.52f, 0.035f, 0.30f, 0.02f) <= 0.0f ||
        rounded_box(x, y, 0.50f, 0.20f, 0.295f, 0.035f, 0.02f) <= 0.0f) {
        over(c, paint);
    }
    // The car, nose towards the far line.
    const float body = rounded_box(x, y, 0.5f, 0.55f, 0.17f, 0.27f, 0.09f);
    if (body <= 0.012f && body > 0.0f) {
        over(c, {0.08f, 0.08f, 0.1f, 0.6f});  // a thin shadow round the body
    }
    if (body <= 0.0f) {
        over(c, {0.86f, 0.16f, 0.14f, 1.0f});
        const Colour glass{0.55f, 0.75f, 0.9f, 1.0f};
        if (rounded_box(x, y, 0.5f, 0.43f, 0.13f, 0.06f, 0.03f) <= 0.0f ||
            rounded_box(x, y, 0.5f, 0.71f, 0.12f, 0.04f, 0.03f) <= 0.0f) {
            over(c, glass);
        }
        // Painted after the glass because the two overlap: the roof starts at y = 0.48, the front
        // glass ends at 0.49.
        if (rounded_box(x, y, 0.5f, 0.57f, 0.12f, 0.09f, 0.04f) <= 0.0f) {
            over(c, {0.72f, 0.12f, 0.11f, 1.0f});  // the roof
        }
    }
    return c;
}

}  // namespace

std::vector<unsigned char> draw_game_icon(int size) {
    constexpr int kSub = 4;  // 4 x 4 samples a pixel for smooth edges
    std::vector<unsigned char> pixels(static_cast<std::size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            std::array<float, 4> sum{0, 0, 0, 0};
            for (int sy = 0; sy < kSub; ++sy) {
                for (int sx = 0; sx < kSub; ++sx) {
                    const float x = (static_cast<float>(px) + (sx + 0.5f) / kSub) / size;
                    const float y = (static_cast<float>(py) + (sy + 0.5f) / kSub) / size;
                    const Colour c = sample(x, y);
                    // Weighted by alpha, so that clear samples do not darken the rim. With 4 of 16
                    // samples opaque, alpha comes to 64 while the colour keeps its full strength.
                    sum[0] += c.r * c.a;
                    sum[1] += c.g * c.a;
                    sum[2] += c.b * c.a;
                    sum[3] += c.a;
                }
            }
            unsigned char* out = &pixels[(static_cast<std::size_t>(py) * size + px) * 4];
            const float alpha = sum[3] / (kSub * kSub);
            for (int i = 0; i < 3; ++i) {
                const float v = sum[3] > 0.0f ? sum[i] / sum[3] : 0.0f;
                out[i] = static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
            }
            out[3] = static_cast<unsigned char>(std::lround(alpha * 255));
        }
    }
    return pixels;
}

}  // namespace kb
