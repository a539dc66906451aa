#pragma once
// Chooses the chase camera's high view for a level: the whole-metre height and distance from
// which the camera, behind the car at its start and looking at it, shows the car and every
// given point of the ground (the corners of the bay) inside the part of the screen that no
// driving control or read-out covers.
#include <optional>
#include <vector>

#include "engine/core/math_types.h"

namespace kb {

struct HighView {
    int height = 0;
    int distance = 0;
};

// The part of the screen, in normalised device coordinates (-1 to 1, +y up), that the driving
// screen leaves clear at every position the controls take: between the left thumb's controls
// and the pedals, above the arrows and pedals and below nothing (the top corners' buttons lie
// outside it to the sides).
struct ClearView {
    float left = -0.38f;
    float right = 0.55f;
    float bottom = -0.25f;
    float top = 0.8f;
};

// Where `point` shows (normalised device coordinates) from the chase camera placed as it
// places itself: `distance` behind `followed` along `heading` (degrees), `height` above it,
// looking at it. z is the depth in front of the camera; at or below 0 the point is behind it.
Vec3 high_view_screen_point(Vec3 followed, float heading, HighView view, float field_of_view,
                            float aspect, Vec3 point);

// The closest view, looking down at least `min_pitch` degrees, that shows every point inside
// `clear`; `preferred` when it already does. Searches heights up to 80 m and distances up to
// 80 m; when none fits, `preferred`.
HighView fit_high_view(Vec3 followed, float heading, const std::vector<Vec3>& points,
                       float field_of_view, float aspect, HighView preferred,
                       float min_pitch = 40.0f, ClearView clear = {});

// Whether `view`, `heading` (degrees) behind `followed` and looking at it, shows every one of
// `points` inside `clear`.
bool view_shows_all(Vec3 followed, float heading, HighView view, float field_of_view, float aspect,
                    const std::vector<Vec3>& points, ClearView clear = {});

// The heading from which the behind view first looks at the car as a level starts: the car's
// own when that view shows all of `points` (the bay's corners) clear of the controls; else
// the heading from the car toward `aim` (the bay's centre), which puts the bay beyond the car,
// when that shows them all; else the one closest to the car's own that does, in steps of 5
// degrees; else nothing, and the camera starts behind the car as usual.
// The chase camera then eases round behind the car as it always does.
std::optional<float> start_glance_heading(Vec3 followed, float heading, HighView behind,
                                          const std::vector<Vec3>& points, Vec3 aim,
                                          float field_of_view, float aspect, ClearView clear = {});

}  // namespace kb
