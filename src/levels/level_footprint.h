#pragma once
// Ground footprints of boxes (a car's body, a cone, a wall) as turned rectangles, and the gap
// between two of them: how close the autopilot's car came to a barrier.
#include "engine/core/math_types.h"

namespace kb {

class GameObject;

struct Footprint {
    Vec2 center{0.0f};     // world (x, z)
    Vec2 half_size{0.5f};  // along the rectangle's own x and z
    float yaw = 0.0f;      // degrees, positive turns +z toward +x
};

// The footprint of an object's box collider; false when it has none.
bool footprint_of(const GameObject& object, Footprint& out);
// 0 when the rectangles overlap, else the shortest distance between them, m.
float footprint_gap(const Footprint& a, const Footprint& b);
// The fraction of `inner`'s corners inside `outer`, 0 to 1.
float corners_inside(const Footprint& inner, const Footprint& outer);
// How far the corner of `inner` that lies farthest outside `outer` sticks out, m (0 when
// all four are inside).
float overhang(const Footprint& inner, const Footprint& outer);
// A point of a footprint's own frame (x, z) in world (x, z).
Vec2 footprint_point(const Footprint& f, const Vec2& local);
// The footprint of a zone or piece of a layout, and of a zone placed in another's frame.
struct LevelZone;
Footprint zone_footprint(const LevelZone& zone);
Footprint zone_footprint_in(const LevelZone& zone, const Footprint& frame);

}  // namespace kb
