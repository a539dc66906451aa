#pragma once
// Rotations and steps on the game's maths types (engine/core/math_types.h): degrees in
// every public value, y up, +z forward, +x right. A positive yaw turns +z toward +x; Euler
// angles are (x pitch, y yaw, z roll) and compose as yaw about world up, then pitch, then roll.
#include "engine/core/math_types.h"

namespace kb {

// Rotation from Euler angles in degrees: roll about z, then pitch about x, then yaw about y.
Quat quat_from_euler(const Vec3& degrees);
// Euler angles in degrees (each in [0, 360)) of a rotation, the inverse of quat_from_euler.
Vec3 euler_from_quat(const Quat& q);
// Rotation that turns +z onto `forward` with `up` kept as close to +y as it allows.
Quat quat_look_rotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
// Angle in degrees normalised to [0, 360).
float wrap_degrees(float degrees);
// Step `current` toward `target` by at most `max_step` along the straight line.
Vec3 move_towards(const Vec3& current, const Vec3& target, float max_step);
// Whether the segment from `a` to `b` meets the axis-aligned box from `lo` to `hi` (touching
// its surface counts; a segment lying in a face's plane outside the box does not).
bool segment_meets_box(const Vec3& a, const Vec3& b, const Vec3& lo, const Vec3& hi);

}  // namespace kb
