#include "world/surface_materials.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/engine.h"
#include "engine/render/mesh_renderer.h"
#include "world/props.h"

namespace kb {

namespace {

std::uint8_t channel(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

std::uint32_t hash2(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^
                      static_cast<std::uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// 0..1 from a lattice point.
float lattice(int x, int y, std::uint32_t seed) {
    return static_cast<float>(hash2(x, y, seed) & 0xffffu) / 65535.0f;
}

// Smooth value noise that repeats every `period` cells, sampled at (u, v) in 0..1 of the
// image: the texture's right edge meets its left and its bottom its top without a seam.
float tiled_noise(float u, float v, int period, std::uint32_t seed) {
    const float x = u * static_cast<float>(period);
    const float y = v * static_cast<float>(period);
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0);
    const float fy = y - static_cast<float>(y0);
    const float sx = fx * fx * (3.0f - 2.0f * fx);
    const float sy = fy * fy * (3.0f - 2.0f * fy);
    const auto wrap = [period](int i) { return ((i % period) + period) % period; };
    const float a = lattice(wrap(x0), wrap(y0), seed);
    const float b = lattice(wrap(x0 + 1), wrap(y0), seed);
    const float c = lattice(wrap(x0), wrap(y0 + 1), seed);
    const float d = lattice(wrap(x0 + 1), wrap(y0 + 1), seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// A few octaves of tiled noise, 0..1.
float tiled_fractal(float u, float v, int period, int octaves, std::uint32_t seed) {
    float sum = 0.0f;
    float weight = 0.5f;
    float total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += weight * tiled_noise(u, v, period << i, seed + static_cast<std::uint32_t>(i));
        total += weight;
        weight *= 0.5f;
    }
    return sum / total;
}

using Shader = Vec4 (*)(float u, float v, int x, int y);

std::shared_ptr<const PixelImage> make_image(int size, Shader shade) {
    auto image = std::make_shared<PixelImage>(size, size);
    const float inv = 1.0f / static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Vec4 c = shade((static_cast<float>(x) + 0.5f) * inv,
                                 (static_cast<float>(y) + 0.5f) * inv, x, y);
            image->at(x, y) = {channel(c.x), channel(c.y), channel(c.z), channel(c.w)};
        }
    }
    return image;
}

Vec4 grey(float v) {
    return {v, v, v, 1.0f};
}

// Asphalt: fine grain of stones in the binder, patches a metre or two across darker where
// it was mended or oil soaked in, and paler where tyres polished it, all round white so the
// material's colour sets the shade. One tile covers 8 m.
Vec4 shade_asphalt(float u, float v, int x, int y) {
    const float grain = lattice(x, y, 11u);
    const float patch = tiled_fractal(u, v, 3, 4, 21u);
    const float wear = tiled_fractal(u, v, 2, 2, 31u);
    const float stain = tiled_noise(u, v, 6, 37u);
    float value = 0.9f + 0.14f * (grain - 0.5f);
    value += grain > 0.975f ? 0.14f : 0.0f;          // pale stones
    value -= 0.45f * std::max(0.0f, patch - 0.55f);  // mended patches
    value -= 0.35f * std::max(0.0f, stain - 0.78f);  // oil stains
    value += 0.22f * std::max(0.0f, wear - 0.58f);   // polished by tyres
    return {value * 0.98f, value * 0.98f, value, 1.0f};
}

// White paint, eaten away in ragged bites at the line's two edges and in a few flecks
// within, where the asphalt-grey shows through.
Vec4 shade_line_paint(float u, float v, int, int) {
    const float edge = std::min(u, 1.0f - u);  // 0 at an edge, 0.5 in the middle
    const float ragged = tiled_fractal(u, v, 8, 3, 41u);
    const float fleck = tiled_noise(u, v, 32, 43u);
    const bool worn = edge < 0.05f + 0.22f * ragged * ragged || fleck > 0.9f;
    const float paint = 0.9f + 0.1f * tiled_noise(u, v, 16, 47u);
    return grey(worn ? 0.5f : paint);
}

// Concrete: mottled, with fine pores and faint shuttering lines across it.
Vec4 shade_concrete(float u, float v, int x, int y) {
    const float mottle = tiled_fractal(u, v, 4, 4, 51u);
    const float pore = lattice(x, y, 53u);
    float value = 0.86f + 0.2f * mottle;
    value -= pore > 0.96f ? 0.12f : 0.0f;
    const float seam = std::fabs(std::fmod(v * 2.0f, 1.0f) - 0.5f);
    value -= seam > 0.485f ? 0.06f : 0.0f;
    return grey(value);
}

// Brick in running bond: four courses, two bricks each, every other course offset by half a
// brick; each brick its own shade of red-brown, with pale mortar between.
Vec4 shade_brick(float u, float v, int x, int y) {
    constexpr int kCourses = 4;
    constexpr int kBricks = 2;
    const float row = v * static_cast<float>(kCourses);
    const int course = static_cast<int>(row);
    const float along = u * static_cast<float>(kBricks) + (course % 2 == 1 ? 0.5f : 0.0f);
    const int brick = static_cast<int>(along) % kBricks;
    const float fu = along - std::floor(along);
    const float fv = row - std::floor(row);
    const bool mortar = fv < 0.09f || fu < 0.045f;
    const float speck = lattice(x, y, 61u);
    if (mortar) {
        return grey(0.72f + 0.08f * speck);
    }
    const float tone = lattice(brick, course, 67u);
    const float grit = tiled_fractal(u, v, 16, 2, 71u);
    const float shade = 0.82f + 0.2f * tone + 0.1f * (grit - 0.5f) + 0.05f * (speck - 0.5f);
    return {0.70f * shade, 0.36f * shade, 0.27f * shade, 1.0f};
}

// Grass: tufts of lighter and darker green and single blades, round white.
Vec4 shade_grass(float u, float v, int x, int y) {
    const float tuft = tiled_fractal(u, v, 8, 3, 81u);
    const float blade = lattice(x, y, 83u);
    const float value = 0.8f + 0.28f * tuft + 0.12f * (blade - 0.5f);
    return {value * 0.96f, value, value * 0.9f, 1.0f};
}

// Corrugated steel: eight upright ribs across the tile, lit on one flank and shaded on the
// other, with a little grime and rust low down.
Vec4 shade_container_ribs(float u, float v, int x, int y) {
    constexpr float kRibs = 8.0f;
    const float phase = u * kRibs - std::floor(u * kRibs);
    // A trapezoid profile: flat outer face, slanted flanks, flat inner face.
    float value = 1.0f;
    if (phase < 0.15f) {
        value = 1.08f;  // flank facing the light
    } else if (phase >= 0.5f && phase < 0.65f) {
        value = 0.72f;  // flank in shade
    } else if (phase >= 0.65f) {
        value = 0.9f;  // the recessed face
    }
    const float grime = tiled_fractal(u, v, 4, 3, 91u);
    value *= 0.92f + 0.12f * grime;
    value *= 0.97f + 0.03f * lattice(x, y, 93u);
    const float rust = std::max(0.0f, grime - 0.62f) * 1.2f;
    return {value * (1.0f + 0.1f * rust), value * (1.0f - 0.15f * rust),
            value * (1.0f - 0.3f * rust), 1.0f};
}

// Clear at the edge of a rounded square, dark in the middle.
Vec4 shade_contact_shadow(float u, float v, int, int) {
    const float dx = std::fabs(2.0f * u - 1.0f);
    const float dy = std::fabs(2.0f * v - 1.0f);
    const float d = std::pow(std::pow(dx, 4.0f) + std::pow(dy, 4.0f), 0.25f);
    const float t = std::clamp((1.0f - d) / 0.55f, 0.0f, 1.0f);
    return {0.0f, 0.0f, 0.0f, t * t * (3.0f - 2.0f * t)};
}

Material textured(unsigned hex, std::shared_ptr<const PixelImage> texture, const Vec2& repeats) {
    Material m = matte_material(hex);
    m.texture = std::move(texture);
    m.texture_scale = glm::max(repeats, Vec2(0.05f));
    return m;
}

}  // namespace

namespace surface {

std::shared_ptr<const PixelImage> asphalt_texture() {
    static const auto image = make_image(256, shade_asphalt);
    return image;
}
std::shared_ptr<const PixelImage> line_paint_texture() {
    static const auto image = make_image(64, shade_line_paint);
    return image;
}
std::shared_ptr<const PixelImage> concrete_texture() {
    static const auto image = make_image(128, shade_concrete);
    return image;
}
std::shared_ptr<const PixelImage> brick_texture() {
    static const auto image = make_image(128, shade_brick);
    return image;
}
std::shared_ptr<const PixelImage> grass_texture() {
    static const auto image = make_image(128, shade_grass);
    return image;
}
std::shared_ptr<const PixelImage> container_rib_texture() {
    static const auto image = make_image(64, shade_container_ribs);
    return image;
}
std::shared_ptr<const PixelImage> contact_shadow_texture() {
    static const auto image = make_image(32, shade_contact_shadow);
    return image;
}

}  // namespace surface

// Tile sizes in metres: what one repeat of each texture covers.
Material asphalt_material(unsigned hex, const Vec2& area) {
    return textured(hex, surface::asphalt_texture(), area / 8.0f);
}

Material line_paint_material(unsigned hex, float length) {
    return textured(hex, surface::line_paint_texture(), {1.0f, length / 1.2f});
}

Material concrete_material(unsigned hex, const Vec2& area) {
    return textured(hex, surface::concrete_texture(), area / 2.0f);
}

Material brick_material(const Vec2& area, unsigned hex) {
    // Four courses of 7.5 cm bricks and their mortar: 0.3 m a tile, half a metre wide.
    return textured(hex, surface::brick_texture(), {area.x / 0.5f, area.y / 0.3f});
}

Material grass_material(unsigned hex, const Vec2& area) {
    return textured(hex, surface::grass_texture(), area / 3.0f);
}

Material container_rib_material(unsigned hex, const Vec2& area) {
    // Ribs about 0.3 m apart, eight to a tile; upright, so the tile runs the full height.
    return textured(hex, surface::container_rib_texture(), {area.x / 2.4f, area.y / 2.6f});
}

Material contact_shadow_material(float darkness) {
    Material m = Material::colored({0.0f, 0.0f, 0.0f, std::clamp(darkness, 0.0f, 1.0f)});
    m.texture = surface::contact_shadow_texture();
    m.lit = false;
    m.specular = 0.0f;
    return m;
}

GameObject& add_contact_shadow(GameObject& parent, const Vec2& footprint, float darkness) {
    // Over the asphalt (0), the bay's paint (1 cm) and the parking aid's outline (1.4 cm).
    GameObject& patch = add_part(parent.engine(), parent, "ContactShadow", Mesh::plane(),
                                 contact_shadow_material(darkness), {0.0f, 0.018f, 0.0f},
                                 {footprint.x, 1.0f, footprint.y});
    patch.get_component<MeshRenderer>()->cast_shadows = false;
    return patch;
}

}  // namespace kb
