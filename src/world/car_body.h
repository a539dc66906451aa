#pragma once
// Car bodies modelled in code. A body is lofted along the car from rounded cross-sections:
// the lower body (bonnet, doors, boot) with bevelled ends and wheel arches cut over the
// wheels, and the glasshouse on it with a painted roof and pillars. On them sit bumpers, a
// grille, head and tail light clusters, number plates and door mirrors, and the style's
// extras (a boot spoiler, roof rails, a load bed). Every drawn part stays inside the car's
// body box, so what the player sees is what the physics collides with.
//
// Parts that share a material are merged into one mesh, and meshes are made once per style
// and size and shared, so a lot full of parked cars costs a handful of meshes.
#include <memory>
#include <string>

#include "engine/core/math_types.h"
#include "engine/render/mesh.h"

namespace kb {

class Engine;
class GameObject;

enum class BodyStyle { Hatchback, Saloon, Estate, Van, Coupe, Suv, Pickup };
inline constexpr int kBodyStyleCount = 7;

// Where a body stands: its box (width, height, length), its underside above the ground, and
// the wheels it must leave room for (centred `wheelbase` apart, `track` apart across).
struct BodyFrame {
    Vec3 body{1.8f, 1.1f, 4.3f};
    float floor = 0.2f;
    float wheel_radius = 0.34f;
    float wheelbase = 2.6f;
    float track = 1.56f;
};

// The body's meshes, one per material, in the car's space (origin on the ground, +z forward).
struct BodyMeshes {
    std::shared_ptr<const Mesh> paint;   // lower body, roof, pillars, mirrors
    std::shared_ptr<const Mesh> glass;   // the glasshouse
    std::shared_ptr<const Mesh> shine;   // the light streaks on the glass
    std::shared_ptr<const Mesh> trim;    // bumpers, grille, sills, spoiler, rails, bed
    std::shared_ptr<const Mesh> heads;   // headlight clusters
    std::shared_ptr<const Mesh> tails;   // tail light clusters
    std::shared_ptr<const Mesh> plates;  // number plates
};

// The meshes of `style` in `frame`, made on first use and shared afterwards.
const BodyMeshes& body_meshes(BodyStyle style, const BodyFrame& frame);

// Adds the drawn body to `parent` as child parts, painted `paint` (sRGB).
void add_car_body(GameObject& parent, BodyStyle style, const BodyFrame& frame, const Vec4& paint);

// A wheel's tyre and its rim with spokes and hub, centred on `wheel`, its axle along the
// wheel's x axis.
void add_wheel_look(GameObject& wheel, float radius, float width);

// The frame of a car of `style` drawn standing in a box of `size` (width, height from the
// ground, length): as long and wide as the box, as tall as the style is.
BodyFrame standing_frame(BodyStyle style, const Vec3& size);
// A car that stands still (a parked one, or one in a test scene) filling a box of `size`
// metres, facing +z: body and wheels. Behind it, point lights named "BrakeLight" and
// "ReverseLight", off until switched on.
GameObject& make_standing_car(Engine& engine, const std::string& name, const Vec3& position,
                              float yaw, BodyStyle style, unsigned body_color,
                              const Vec3& size = {1.8f, 1.45f, 4.2f});

}  // namespace kb
