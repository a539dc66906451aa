#pragma once
// Scenery the levels are built from, low-poly and in the game's palette: ground, painted
// bays, cones, walls. Each prop is a root object with child objects for its parts.
#include <memory>
#include <string>

#include "engine/core/math_types.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace kb {

class Engine;
class GameObject;

namespace palette {
// Colours in sRGB, 0xRRGGBB.
constexpr unsigned kGrass = 0x86b35a;
constexpr unsigned kAsphalt = 0x5d636b;
constexpr unsigned kPaint = 0xf1f0ea;
// The finish bay: a bright blue chequer with white, told apart from the plain white-lined
// bays by colour, brightness and pattern alike.
constexpr unsigned kFinish = 0x1f7fe8;
constexpr unsigned kFinishLine = 0x7cc4ff;  // its outline, and words about finishing
constexpr unsigned kCone = 0xf25c19;        // barriers: orange with white bands
constexpr unsigned kWall = 0xc9c4bb;        // concrete
constexpr unsigned kWallStripe = 0xd8342c;
constexpr unsigned kPlayerCar = 0x2f7fe0;
constexpr unsigned kParkedCar = 0x8b95a1;
// Parked cars come in these colours, none of them the player's blue.
constexpr unsigned kParkedCars[] = {0xc8372d, 0xe8e4da, 0x2d2f33, 0x3d7a4a, 0xd9a326, 0x8b95a1,
                                    0x6b3f7a, 0x9c5a2e, 0x1f3f66, 0xb8bcc2, 0x7a1f2b, 0x5e7f8c,
                                    0xe07b39, 0x4a4f2e, 0xf3f1ec, 0x99a35a};
constexpr unsigned kGlass = 0x26313d;
constexpr unsigned kTyre = 0x22252a;
}  // namespace palette

// A drawn part of a prop: a child object with a mesh, placed in its parent's space.
GameObject& add_part(Engine& engine, GameObject& parent, const std::string& name,
                     std::shared_ptr<const Mesh> mesh, const Material& material,
                     const Vec3& position, const Vec3& scale, const Vec3& euler = Vec3(0.0f));
// A surface with no shine, from a 0xRRGGBB colour.
Material matte_material(unsigned hex);

// A grass field with an asphalt lot of `lot_size` metres (x, z) in its middle.
GameObject& make_ground(Engine& engine, const Vec2& lot_size);
// A parking bay outlined in paint, `size` metres (x, z), centred at `position`, turned by
// `yaw` degrees. The finish bay is filled with a blue and white chequer and has a faint glow
// above it.
GameObject& make_parking_bay(Engine& engine, const std::string& name, const Vec3& position,
                             float yaw, const Vec2& size, bool finish);
GameObject& make_cone(Engine& engine, const std::string& name, const Vec3& position);
// A low concrete wall with warning stripes, `length` metres long along its local x.
GameObject& make_wall(Engine& engine, const std::string& name, const Vec3& position, float yaw,
                      float length);
}  // namespace kb
