#include "world/places/place_scenery.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/point_light.h"
#include "world/places/place_light.h"
#include "world/places/scenery_cutaway.h"
#include "world/props.h"
#include "world/surface_materials.h"

namespace kb {

namespace {

// One edge of the lot, seen from outside: `outward` leaves the lot, `yaw` turns a part's +z
// onto it (so a part's +x runs along the edge), `edge` is the edge's distance from the lot's
// middle and `half` half its length.
struct Side {
    Vec3 outward;
    float yaw;
    float edge;
    float half;
};

// A small, fixed sequence of numbers: the same lot always gets the same scenery.
class Dice {
  public:
    explicit Dice(std::uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
    float unit() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>((state_ >> 8) & 0xffff) / 65535.0f;
    }
    int pick(int count) { return std::min(count - 1, static_cast<int>(unit() * count)); }

  private:
    std::uint32_t state_;
};

Material glow_material(unsigned hex, const Vec3& emission) {
    Material m = Material::colored(rgb_hex(hex));
    m.emission = emission;
    m.specular = 0.0f;
    return m;
}

Material shiny_material(unsigned hex, float specular) {
    Material m = Material::colored(rgb_hex(hex));
    m.specular = specular;
    return m;
}

// The drawn parts of one place round one lot, in the lot's own frame.
class Scenery {
  public:
    Scenery(Engine& engine, GameObject& root, const LevelZone& lot, bool night)
        : engine_(engine),
          root_(root),
          hx_(0.5f * lot.size.x),
          hz_(0.5f * lot.size.z),
          night_(night),
          dice_(static_cast<std::uint32_t>(lot.size.x * 7.0f + lot.size.z * 131.0f)) {}

    Dice& dice() { return dice_; }
    bool night() const { return night_; }
    float hx() const { return hx_; }
    float hz() const { return hz_; }

    std::array<Side, 4> sides() const {
        return {Side{{0, 0, 1}, 0.0f, hz_, hx_}, Side{{0, 0, -1}, 180.0f, hz_, hx_},
                Side{{1, 0, 0}, 90.0f, hx_, hz_}, Side{{-1, 0, 0}, -90.0f, hx_, hz_}};
    }

    // A point `along` a side from its middle, `out` beyond the lot's edge, `up` high.
    static Vec3 at(const Side& s, float along, float out, float up) {
        const float r = glm::radians(s.yaw);
        const Vec3 tangent{std::cos(r), 0.0f, -std::sin(r)};
        return s.outward * (s.edge + out) + tangent * along + Vec3(0.0f, up, 0.0f);
    }

    GameObject& part(const std::shared_ptr<const Mesh>& mesh, const Material& material,
                     const Vec3& position, const Vec3& size, float yaw = 0.0f, float pitch = 0.0f,
                     bool shadows = true) {
        GameObject& o = add_part(engine_, group_ != nullptr ? *group_ : root_,
                                 "Part" + std::to_string(++count_), mesh, material, position, size);
        o.transform().set_local_rotation(quat_from_euler({0.0f, yaw, 0.0f}) *
                                         quat_from_euler({pitch, 0.0f, 0.0f}));
        o.get_component<MeshRenderer>()->cast_shadows = shadows;
        return o;
    }

    // The parts made between these two go under one object, which the view's cutaway hides
    // whole: a building with its windows, a stack of containers, a lamp post.
    void open_group(const char* name) {
        group_ = &engine_.create_object(name + std::to_string(++count_), &root_);
    }
    void close_group() { group_ = nullptr; }

    // A box standing on the ground (its position is its bottom's middle) on a side.
    GameObject& block(const Side& s, float along, float out, float up, const Vec3& size,
                      const Material& material, bool shadows = true) {
        return part(Mesh::box(), material, at(s, along, out, up + 0.5f * size.y), size, s.yaw, 0.0f,
                    shadows);
    }

    // Paint on the ground: a flat plane a hair above the lot.
    void paint(const Side& s, float along, float out, const Vec2& size, const Material& material,
               float height = 0.006f, float turn = 0.0f) {
        part(Mesh::plane(), material, at(s, along, out, height), {size.x, 1.0f, size.y},
             s.yaw + turn, 0.0f, false);
    }

    // A street lamp: a pole on a foot, an arm reaching toward the lot and a glowing lens; at
    // night its light and a pool of it on the ground.
    void lamp(const Side& s, float along, float out, float height) {
        const Material metal = matte_material(0x4f555c);
        open_group("Lamp");
        part(Mesh::cylinder(), metal, at(s, along, out, 0.3f), {0.34f, 0.6f, 0.34f}, s.yaw);
        part(Mesh::cylinder(), metal, at(s, along, out, 0.5f * height), {0.16f, height, 0.16f},
             s.yaw);
        part(Mesh::box(), metal, at(s, along, out - 0.6f, height - 0.05f), {0.1f, 0.1f, 1.3f},
             s.yaw);
        part(Mesh::box(), metal, at(s, along, out - 1.15f, height - 0.02f), {0.45f, 0.16f, 0.6f},
             s.yaw);
        const Vec3 lens = at(s, along, out - 1.15f, height - 0.12f);
        part(Mesh::box(), glow_material(0xfff2c4, {0.95f, 0.85f, 0.55f}), lens,
             {0.36f, 0.05f, 0.5f}, s.yaw, 0.0f, false);
        close_group();
        if (night_) {
            light_pool(lens, height);
        }
    }

    // At night: the pool of a lamp's light on the ground, drawn rather than lit. A night has
    // dozens of lamps; as lights they would fill every light the renderer takes (and cost
    // each pixel all of them), so the lights are kept for the cars' headlights and lamps.
    void light_pool(const Vec3& lens, float height) {
        // A round disc, fine enough that its edge does not show corners.
        static const auto disc =
            std::make_shared<const Mesh>(Mesh::make_frustum(0.5f, 0.5f, 28, true));
        Material pool = Material::colored(rgb_hex(0xffe0a0, 0.13f));
        pool.lit = false;
        pool.specular = 0.0f;
        // Two discs over each other: brighter under the lamp, fading outward.
        for (const float d : {height * 2.2f, height * 1.3f}) {
            GameObject& o =
                part(disc, pool, {lens.x, 0.02f, lens.z}, {d, 0.004f, d}, 0.0f, 0.0f, false);
            o.set_name("LightPool");
        }
    }

    // A building on a side, its front facing the lot `out` beyond the edge: windows in rows
    // (lit at random at night), a shop window and awning at street level or a door, and a
    // parapet.
    void building(const Side& s, float along, float out, const Vec3& size, unsigned colour,
                  bool shop) {
        open_group("Building");
        // About half the fronts are brick (tinted by the front's colour), the rest plaster.
        block(s, along, out + 0.5f * size.z, 0.0f, size,
              dice_.unit() < 0.5f ? brick_material({size.x, size.y}, colour | 0x808080)
                                  : concrete_material(colour, {size.x, size.y}));
        block(s, along, out + 0.5f * size.z, size.y, {size.x + 0.3f, 0.45f, size.z + 0.3f},
              matte_material(0x6d6a66));
        const Material dark = shiny_material(0x2f3a45, 0.5f);
        const Material lit = glow_material(0xffd98a, {0.95f, 0.72f, 0.38f});
        const float front = out - 0.04f;
        const int columns = std::max(1, static_cast<int>((size.x - 1.0f) / 2.6f));
        const float step = size.x / static_cast<float>(columns);
        for (float y = 4.0f; y + 1.6f < size.y; y += 3.1f) {
            for (int c = 0; c < columns; ++c) {
                const float x = along - 0.5f * size.x + step * (static_cast<float>(c) + 0.5f);
                const bool on = night_ && dice_.unit() < 0.55f;
                block(s, x, front, y, {1.2f, 1.5f, 0.1f}, on ? lit : dark, false);
            }
        }
        if (shop) {
            const unsigned awnings[] = {0xc0392b, 0x2e7d5b, 0x2c5d8f, 0xd68a1c, 0x7a3e6b};
            block(s, along, front, 0.25f, {0.82f * size.x, 2.5f, 0.1f},
                  night_ ? glow_material(0xf4e2b8, {0.8f, 0.7f, 0.45f}) : dark, false);
            block(s, along, out - 0.6f, 2.95f, {0.88f * size.x, 0.16f, 1.3f},
                  matte_material(awnings[dice_.pick(5)]));
        } else {
            block(s, along, front, 0.0f, {1.1f, 2.2f, 0.1f}, matte_material(0x5a3b28), false);
        }
        close_group();
    }

    // A number painted on the ground, in bars, read from the lot: `along` and `out` its
    // middle's place on the side.
    void number(const Side& s, float along, float out, int value, const Material& material) {
        // The bars of the digits 0 to 9, top, top right, bottom right, bottom, bottom left,
        // top left and middle.
        static constexpr std::array<unsigned, 10> kBars = {0x3f, 0x06, 0x5b, 0x4f, 0x66,
                                                           0x6d, 0x7d, 0x07, 0x7f, 0x6f};
        const std::string digits = std::to_string(value);
        constexpr float w = 0.5f;
        constexpr float h = 0.9f;
        constexpr float t = 0.1f;
        const float pitch = 0.75f;
        const float first = -0.5f * pitch * static_cast<float>(digits.size() - 1);
        for (std::size_t i = 0; i < digits.size(); ++i) {
            const unsigned bars = kBars[static_cast<std::size_t>(digits[i] - '0')];
            const float cx = along + first + pitch * static_cast<float>(i);
            const struct {
                float x, y, sx, sy;
            } bar[7] = {{0, h, w, t},
                        {0.5f * w, 0.75f * h, t, 0.5f * h},
                        {0.5f * w, 0.25f * h, t, 0.5f * h},
                        {0, 0, w, t},
                        {-0.5f * w, 0.25f * h, t, 0.5f * h},
                        {-0.5f * w, 0.75f * h, t, 0.5f * h},
                        {0, 0.5f * h, w, t}};
            for (int b = 0; b < 7; ++b) {
                if ((bars >> b) & 1u) {
                    paint(s, cx + bar[b].x, out - 0.5f * h + bar[b].y, {bar[b].sx, bar[b].sy},
                          material, 0.008f);
                }
            }
        }
    }

  private:
    Engine& engine_;
    GameObject& root_;
    float hx_;
    float hz_;
    bool night_;
    Dice dice_;
    int count_ = 0;
    GameObject* group_ = nullptr;
};

// Four flat pieces of ground round the lot, from `inner` to `outer` beyond its edges, that do
// not overlap: a kerbed pavement, a concrete deck or a quay's apron.
void ring_floor(Scenery& s, float inner, float outer, float height, const Material& material) {
    for (const Side& side : s.sides()) {
        const bool ends = side.outward.z != 0.0f;  // the ends run the full width
        const float length = 2.0f * (side.half + (ends ? outer : inner));
        const float width = outer - inner;
        if (height <= 0.01f) {
            s.paint(side, 0.0f, inner + 0.5f * width, {length, width}, material);
        } else {
            s.block(side, 0.0f, inner + 0.5f * width, 0.0f, {length, height, width}, material,
                    false);
        }
    }
}

void build_car_park(Scenery& s) {
    const Material white = matte_material(palette::kPaint);
    for (const Side& side : s.sides()) {
        const bool ends = side.outward.z != 0.0f;
        if (!ends) {
            // Lamp posts and trees in brick planters along the long sides.
            for (float a = -side.half + 4.0f; a <= side.half - 2.0f; a += 14.0f) {
                s.lamp(side, a, 2.2f, 6.0f);
                const float t = a + 7.0f;
                if (t < side.half - 1.0f) {
                    s.open_group("Tree");
                    s.block(side, t, 4.2f, 0.0f, {1.8f, 0.55f, 1.8f}, matte_material(0xa0563d));
                    s.block(side, t, 4.2f, 0.55f, {1.5f, 0.05f, 1.5f}, matte_material(0x4a3524),
                            false);
                    s.part(Mesh::cylinder(), matte_material(0x6e4c2f),
                           Scenery::at(side, t, 4.2f, 1.4f), {0.24f, 1.8f, 0.24f});
                    const unsigned greens[] = {0x3f8a45, 0x4c9a3d, 0x357a3f};
                    const Material leaves = matte_material(greens[s.dice().pick(3)]);
                    s.part(Mesh::cone(), leaves, Scenery::at(side, t, 4.2f, 3.0f),
                           {2.6f, 2.6f, 2.6f});
                    s.part(Mesh::cone(), leaves, Scenery::at(side, t, 4.2f, 4.2f),
                           {1.9f, 2.0f, 1.9f});
                    s.close_group();
                }
            }
            // A trolley shelter with a row of trolleys, part-way along.
            const float at = side.outward.x > 0.0f ? -0.3f * side.half : 0.3f * side.half;
            const Material frame = matte_material(0x2f6f4f);
            s.open_group("Shelter");
            for (float dx : {-2.4f, 2.4f}) {
                for (float dz : {7.0f, 9.0f}) {
                    s.block(side, at + dx, dz, 0.0f, {0.1f, 2.3f, 0.1f}, frame);
                }
            }
            s.block(side, at, 8.0f, 2.3f, {5.2f, 0.1f, 2.4f}, shiny_material(0x8fb3a8, 0.4f));
            s.block(side, at, 9.05f, 0.3f, {4.9f, 1.6f, 0.05f}, shiny_material(0xa9c4bc, 0.4f),
                    false);
            for (int i = 0; i < 5; ++i) {
                const float x = at - 1.8f + 0.9f * static_cast<float>(i);
                s.block(side, x, 8.0f, 0.15f, {0.55f, 0.75f, 1.0f}, shiny_material(0xb9bec4, 0.6f));
                s.block(side, x, 7.45f, 0.9f, {0.6f, 0.06f, 0.06f}, matte_material(0xd23a2a));
            }
            s.close_group();
        }
    }
    // The shop across the far end: a long, low building with a glass front, a canopy over
    // its pavement and its sign along the top.
    const Side far = s.sides()[0];
    const float width = 2.0f * far.half + 16.0f;
    s.block(far, 0.0f, 14.0f, 0.0f, {width, 0.15f, 4.0f}, matte_material(0xc4c0b7), false);
    s.open_group("Shop");
    s.block(far, 0.0f, 21.0f, 0.0f, {width, 7.0f, 10.0f}, matte_material(0xe6dccb));
    s.block(far, 0.0f, 15.95f, 0.2f, {0.8f * width, 3.0f, 0.1f}, shiny_material(0x2c3e50, 0.6f),
            false);
    s.block(far, 0.0f, 15.2f, 3.4f, {0.84f * width, 0.25f, 2.0f}, matte_material(0xf2f0ea));
    s.block(far, 0.0f, 15.96f, 4.6f, {0.5f * width, 1.6f, 0.12f}, matte_material(0xd23a2a), false);
    for (int i = 0; i < 7; ++i) {
        const float x = -0.18f * width + 0.06f * width * static_cast<float>(i);
        s.block(far, x, 15.9f, 4.9f, {0.035f * width, 1.0f, 0.1f}, matte_material(0xfdfbf5), false);
    }
    s.close_group();
    // Bays painted outside the walls, to the sides of the shop.
    for (const Side& side : s.sides()) {
        if (side.outward.z == 0.0f) {
            continue;
        }
        for (float a = -side.half; a <= side.half; a += 2.7f) {
            s.paint(side, a, 8.0f, {0.12f, 5.0f}, white);
        }
        s.paint(side, 0.0f, 10.5f, {2.0f * side.half, 0.12f}, white);
    }
}

void build_city_street(Scenery& s) {
    const Material pavement = matte_material(0xb9b6ae);
    const Material kerb = matte_material(0x8e8b85);
    ring_floor(s, 0.45f, 4.5f, 0.14f, pavement);
    ring_floor(s, 0.25f, 0.45f, 0.16f, kerb);
    ring_floor(s, 13.0f, 16.0f, 0.14f, pavement);
    const Material white = matte_material(palette::kPaint);
    const unsigned fronts[] = {0xa4553e, 0xd8cdb8, 0x8c9298, 0x6f7f8f,
                               0xc9a77c, 0xb4694d, 0xe1d9c6, 0x7d6a5a};
    for (const Side& side : s.sides()) {
        // The road's centre line, in dashes.
        for (float a = -side.half - 6.0f; a <= side.half + 6.0f; a += 6.0f) {
            s.paint(side, a, 8.75f, {3.0f, 0.15f}, white);
        }
        // Parking meters along the kerb, and lamps; none on the near side, where the camera
        // behind a car at the start would look down past them.
        if (side.outward.z >= 0.0f) {
            for (float a = -side.half + 3.0f; a <= side.half - 2.0f; a += 9.0f) {
                s.part(Mesh::cylinder(), matte_material(0x3c4148), Scenery::at(side, a, 1.1f, 0.7f),
                       {0.09f, 1.1f, 0.09f}, side.yaw);
                s.block(side, a, 1.1f, 1.2f, {0.24f, 0.36f, 0.18f}, matte_material(0x4d5560));
                s.block(side, a, 1.0f, 1.32f, {0.16f, 0.14f, 0.02f},
                        glow_material(0x9fd1e6, {0.15f, 0.3f, 0.35f}), false);
            }
            for (float a = -side.half + 8.0f; a <= side.half; a += 17.0f) {
                s.lamp(side, a, 3.8f, 5.5f);
            }
        }
        // Shop and house fronts across the road, a row along each side.
        float a = -side.half - 14.0f;
        while (a < side.half + 14.0f) {
            const float w = 7.0f + 5.0f * s.dice().unit();
            const bool shop = s.dice().unit() < 0.6f;
            const float h = shop ? 9.0f + 8.0f * s.dice().unit() : 6.5f + 3.0f * s.dice().unit();
            s.building(side, a + 0.5f * w, 16.0f, {w - 0.2f, h, 10.0f}, fronts[s.dice().pick(8)],
                       shop);
            a += w;
        }
    }
}

void build_garage(Scenery& s) {
    const Material concrete = concrete_material(0x9a9b9a, {0.7f, kGarageCeilingHeight});
    const Material yellow = matte_material(0xe3b92b);
    const Material black = matte_material(0x26282b);
    const Material white = matte_material(palette::kPaint);
    constexpr float kDeck = 14.0f;  // the covered deck round the lot, to the outer wall
    ring_floor(s, 0.0f, kDeck, 0.0f, matte_material(0x8a8c8d));
    for (const Side& side : s.sides()) {
        // Pillars outside the lot's walls, banded yellow and black at their feet.
        for (float a = -side.half; a <= side.half + 0.1f; a += 8.0f) {
            s.open_group("Pillar");
            s.block(side, a, 2.6f, 0.0f, {0.7f, kGarageCeilingHeight, 0.7f}, concrete);
            s.block(side, a, 2.6f, 0.0f, {0.74f, 0.5f, 0.74f}, yellow, false);
            s.block(side, a, 2.6f, 0.5f, {0.74f, 0.25f, 0.74f}, black, false);
            s.close_group();
        }
        // The outer wall with its openings, and the edge of the deck above.
        for (float a = -side.half - kDeck + 3.0f; a <= side.half + kDeck; a += 6.0f) {
            s.block(side, a, kDeck, 0.0f, {2.0f, kGarageCeilingHeight, 0.3f}, concrete);
        }
        const float length = 2.0f * (side.half + kDeck);
        s.block(side, 0.0f, kDeck, 0.0f, {length, 1.0f, 0.3f}, concrete);
        s.block(side, 0.0f, kDeck, kGarageCeilingHeight, {length, 0.5f, 0.5f},
                matte_material(0x85888a));
        // Numbered bays along the long sides, between the pillars and the wall.
        if (side.outward.z == 0.0f) {
            int n = side.outward.x > 0.0f ? 1 : 41;
            for (float a = -side.half + 3.0f; a + 2.6f <= side.half; a += 2.6f) {
                s.paint(side, a - 1.3f, 6.8f, {0.12f, 5.0f}, white);
                s.number(side, a, 8.4f, n++, white);
            }
        }
    }
    // A painted ramp up to the next deck at the far end, with arrows and hatched edges.
    const Side far = s.sides()[0];
    const float x = 0.45f * far.half;
    const float run = 9.0f;
    const float rise = 2.0f;
    const float pitch = -glm::degrees(std::atan2(rise, run));
    const float length = std::sqrt(run * run + rise * rise);
    s.part(Mesh::box(), matte_material(0x7d8084),
           Scenery::at(far, x, 3.5f + 0.5f * run, 0.5f * rise), {5.0f, 0.2f, length}, far.yaw,
           pitch);
    for (float dx : {-2.6f, 2.6f}) {
        s.part(Mesh::box(), yellow, Scenery::at(far, x + dx, 3.5f + 0.5f * run, 0.5f * rise + 0.2f),
               {0.2f, 0.5f, length}, far.yaw, pitch);
    }
    for (float d : {2.0f, 5.0f}) {
        const float up = rise * (d / run) + 0.11f;
        for (float turn : {40.0f, -40.0f}) {
            s.part(Mesh::plane(), white,
                   Scenery::at(far, x + (turn > 0 ? -0.45f : 0.45f), 3.5f + d, up),
                   {0.25f, 1.0f, 1.4f}, far.yaw + turn, pitch, false);
        }
    }
    for (float d = 0.5f; d < 3.0f; d += 0.8f) {
        s.paint(far, x, d, {4.8f, 0.35f}, yellow, 0.007f);
    }
    // The ceiling over the lot and the deck, with strip lights: both face down only, so a
    // camera above them sees through them to the car.
    const float wide = 2.0f * (s.hx() + kDeck);
    const float deep = 2.0f * (s.hz() + kDeck);
    GameObject& ceiling =
        s.part(Mesh::plane(), matte_material(0x9fa1a3), {0, kGarageCeilingHeight, 0},
               {wide, 1.0f, deep}, 0.0f, 180.0f, false);
    ceiling.set_name("Ceiling");
    const Material strip = glow_material(0xf4f8ff, {0.9f, 0.95f, 1.0f});
    for (float z = -0.5f * deep + 3.0f; z < 0.5f * deep; z += 7.0f) {
        for (float xs = -0.5f * wide + 4.0f; xs < 0.5f * wide; xs += 8.0f) {
            GameObject& light = s.part(Mesh::plane(), strip, {xs, kGarageCeilingHeight - 0.02f, z},
                                       {0.25f, 1.0f, 2.4f}, 0.0f, 180.0f, false);
            light.set_name("CeilingStrip");
        }
    }
}

void build_harbour(Scenery& s) {
    ring_floor(s, 0.0f, 15.0f, 0.0f, matte_material(0xa39f95));
    const unsigned boxes[] = {0xb8322a, 0x2a5f9e, 0x2f7d4f, 0xd9822b,
                              0x8a8f94, 0x6b3a2a, 0xc9b037, 0x1f4a5a};
    for (const Side& side : s.sides()) {
        if (side.outward.z != 0.0f) {
            continue;
        }
        // Stacked containers in two rows along each long side, each with its ribbed doors' end.
        for (float row : {6.0f, 8.6f}) {
            for (float a = -side.half - 4.0f; a + 6.1f <= side.half + 10.0f; a += 6.4f) {
                const int stack = 1 + s.dice().pick(3);
                s.open_group("Stack");
                for (int level = 0; level < stack; ++level) {
                    const unsigned colour = boxes[s.dice().pick(8)];
                    const float up = 2.6f * static_cast<float>(level);
                    s.block(side, a + 3.05f, row + 1.22f, up, {6.05f, 2.58f, 2.44f},
                            container_rib_material(colour, {6.05f, 2.58f}));
                    const Vec4 c = rgb_hex(colour);
                    Material rib = Material::colored(Vec4(Vec3(c) * 0.7f, 1.0f));
                    rib.specular = 0.0f;
                    s.block(side, a + 3.05f, row - 0.01f, up + 0.15f, {5.6f, 2.28f, 0.05f}, rib,
                            false);
                }
                s.close_group();
            }
        }
    }
    // The quay at the far end: its edge, bollards, the water and a ship moored beyond.
    const Side far = s.sides()[0];
    const float length = 2.0f * far.half + 60.0f;
    s.block(far, 0.0f, 15.3f, 0.0f, {length, 0.25f, 0.6f}, matte_material(0xd9b93a), false);
    for (float a = -far.half - 10.0f; a <= far.half + 10.0f; a += 7.0f) {
        s.part(Mesh::cylinder(), matte_material(0x2b2d30), Scenery::at(far, a, 14.5f, 0.35f),
               {0.4f, 0.7f, 0.4f});
        s.part(Mesh::cylinder(), matte_material(0x2b2d30), Scenery::at(far, a, 14.5f, 0.72f),
               {0.55f, 0.1f, 0.55f});
    }
    Material water = shiny_material(0x2f5e73, 0.8f);
    s.paint(far, 0.0f, 15.6f + 150.0f, {800.0f, 300.0f}, water, 0.015f);
    s.open_group("Ship");
    s.block(far, 10.0f, 46.0f, -2.0f, {120.0f, 9.0f, 20.0f}, matte_material(0x2d3440));
    s.block(far, 10.0f, 46.0f, 6.9f, {121.0f, 0.3f, 20.5f}, matte_material(0xb23a2e));
    s.block(far, 50.0f, 46.0f, 7.0f, {18.0f, 10.0f, 16.0f}, matte_material(0xeeeae0));
    s.close_group();
    // Cranes on the skyline along the quay: four legs, a beam across them and a boom reaching
    // out over the water.
    const unsigned cranes[] = {0xc8372d, 0x2f6fb0, 0xd9a326};
    for (int i = 0; i < 3; ++i) {
        const float a = -far.half + 10.0f + static_cast<float>(i) * (far.half - 5.0f);
        const Material paint = matte_material(cranes[i]);
        s.open_group("Crane");
        for (float dx : {-6.0f, 6.0f}) {
            for (float dz : {18.0f, 28.0f}) {
                s.block(far, a + dx, dz, 0.0f, {0.9f, 26.0f, 0.9f}, paint);
            }
            s.block(far, a + dx, 23.0f, 24.0f, {1.0f, 1.2f, 11.0f}, paint);
        }
        s.block(far, a, 23.0f, 26.0f, {13.0f, 1.4f, 1.4f}, paint);
        s.block(far, a, 45.0f, 27.0f, {2.0f, 1.4f, 62.0f}, paint);
        s.block(far, a, 21.0f, 27.4f, {4.0f, 3.0f, 5.0f}, matte_material(0xe9e6de));
        s.close_group();
    }
    // A shed behind the start, and floodlights on tall masts at its corners.
    const Side near = s.sides()[1];
    s.open_group("Shed");
    s.block(near, 0.0f, 24.0f, 0.0f, {2.0f * near.half + 10.0f, 9.0f, 18.0f},
            matte_material(0x7f8b91));
    s.block(near, 0.0f, 24.0f, 9.0f, {2.0f * near.half + 11.0f, 0.6f, 18.5f},
            matte_material(0x5d666b));
    for (float a = -near.half; a <= near.half; a += 12.0f) {
        s.block(near, a, 14.96f, 0.0f, {4.0f, 4.5f, 0.1f}, matte_material(0x4a5459), false);
    }
    s.close_group();
}

// Light pools under the layout's own lamp posts, at night: their lenses are where the lamp's
// look puts them (the arm reaches along the post's +z).
void light_layout_lamps(Scenery& s, const LevelZone& lot, const LevelLayout& layout) {
    const Quat into_lot = glm::inverse(quat_from_euler({0.0f, lot.yaw, 0.0f}));
    for (const LevelPiece& piece : layout.pieces) {
        if (piece.kind != PieceKind::Lamp) {
            continue;
        }
        const float arm = std::max(0.9f, 0.18f * piece.size.y);
        const Vec3 lens = piece.position + quat_from_euler({0.0f, piece.yaw, 0.0f}) *
                                               Vec3(0.0f, piece.size.y - 0.12f, arm);
        s.light_pool(into_lot * (lens - lot.position), piece.size.y);
    }
}

// The cars' headlights for the night: a light ahead of the car and the beam's wash on the
// road, switched on only while the night is.
std::vector<Ref<GameObject>> add_headlights(Engine& engine,
                                            const std::vector<Ref<GameObject>>& cars) {
    std::vector<Ref<GameObject>> lights;
    for (const Ref<GameObject>& ref : cars) {
        GameObject* car = ref.get();
        if (car == nullptr) {
            continue;
        }
        GameObject& beams = engine.create_object("Headlights", car);
        GameObject& light = engine.create_object("HeadlightLight", &beams);
        light.transform().set_local_position({0.0f, 1.2f, 8.0f});
        light.add_component<PointLight>(Vec3(1.0f, 0.95f, 0.85f), 1.5f, 10.0f);
        Material wash = Material::colored(rgb_hex(0xfff3d6, 0.12f));
        wash.lit = false;
        wash.specular = 0.0f;
        for (float w : {3.4f, 2.0f}) {
            GameObject& o =
                add_part(engine, beams, "HeadlightWash", Mesh::cylinder(), wash,
                         {0.0f, 0.03f, 2.2f + 0.5f * (w + 7.0f)}, {w, 0.004f, w + 7.0f});
            o.get_component<MeshRenderer>()->cast_shadows = false;
        }
        beams.set_active(false);
        lights.push_back(beams.ref());
    }
    return lights;
}

}  // namespace

SunSettings place_sun(Place place) {
    SunSettings sun;
    switch (place) {
        case Place::CarPark:
        case Place::None:
            break;
        case Place::CityStreet:
            sun.intensity = 0.8f;
            sun.sky_horizon = {0.86f, 0.88f, 0.9f};
            break;
        case Place::Garage:
            // Under a roof: little sun, a flat grey light and a dim haze.
            sun.intensity = 0.35f;
            sun.ambient_intensity = 0.62f;
            sun.ambient_sky = {0.78f, 0.8f, 0.84f};
            sun.ambient_ground = {0.5f, 0.5f, 0.5f};
            sun.sky_horizon = {0.55f, 0.57f, 0.6f};
            sun.sky_zenith = {0.42f, 0.45f, 0.5f};
            sun.fog_start = 40.0f;
            sun.fog_end = 160.0f;
            break;
        case Place::Harbour:
            // A bright, slightly hazy sky by the sea.
            sun.color = {1.0f, 0.97f, 0.92f};
            sun.sky_horizon = {0.8f, 0.86f, 0.9f};
            sun.sky_zenith = {0.4f, 0.6f, 0.82f};
            sun.fog_start = 60.0f;
            sun.fog_end = 320.0f;
            break;
        case Place::CityNight:
            // Moonlight: a faint blue light from above and a dark sky; the lamps and the
            // headlights light the ground.
            sun.color = {0.62f, 0.7f, 0.95f};
            sun.intensity = 0.16f;
            sun.ambient_sky = {0.45f, 0.52f, 0.75f};
            sun.ambient_ground = {0.3f, 0.28f, 0.3f};
            sun.ambient_intensity = 0.32f;
            sun.sky_horizon = {0.1f, 0.12f, 0.2f};
            sun.sky_zenith = {0.02f, 0.03f, 0.08f};
            sun.shadows = false;
            sun.fog_start = 60.0f;
            sun.fog_end = 260.0f;
            break;
    }
    return sun;
}

GameObject& build_place_scenery(Engine& engine, GameObject& parent, Place place,
                                const LevelZone& lot, const LevelLayout* layout,
                                const std::vector<Ref<GameObject>>& cars) {
    GameObject& root = engine.create_object("Scenery", &parent);
    // Built switched off, so that the place's light starts with all it switches.
    root.set_active(false);
    root.transform().set_local_position(lot.position);
    root.transform().set_local_euler_angles({0.0f, lot.yaw, 0.0f});
    const bool night = place == Place::CityNight;
    Scenery s(engine, root, lot, night);
    switch (place) {
        case Place::CarPark:
            build_car_park(s);
            break;
        case Place::CityStreet:
        case Place::CityNight:
            build_city_street(s);
            break;
        case Place::Garage:
            build_garage(s);
            break;
        case Place::Harbour:
            build_harbour(s);
            break;
        case Place::None:
            break;
    }
    auto& light = root.add_component<PlaceLight>();
    light.sun = place_sun(place);
    if (night) {
        if (layout != nullptr) {
            light_layout_lamps(s, lot, *layout);
        }
        light.switched = add_headlights(engine, cars);
    }
    // Tall scenery gives way to the view of the car and the bay.
    auto& cutaway = root.add_component<SceneryCutaway>();
    cutaway.pieces = SceneryCutaway::tall_pieces(root, 1.6f);
    if (layout != nullptr) {
        cutaway.has_bay = true;
        cutaway.bay = layout->finish.zone.position + Vec3(0.0f, 0.3f, 0.0f);
    }
    root.set_active(true);
    return root;
}

}  // namespace kb
