#pragma once
// Shortest paths for a car that drives forward and in reverse with a least turning radius and
// no obstacles: every such path is a few arcs of that radius and straight stretches, with at
// most two changes of direction. The route planner joins its search to the bay with them and
// uses their length as a guide to how far a pose is from the bay.
//
// Poses are in the planner's flat frame: (x, y) metres on the ground and a heading in radians
// measured from +x toward +y.
#include <array>
#include <vector>

namespace kb::plan {

struct Pose {
    double x = 0.0;
    double y = 0.0;
    double heading = 0.0;  // radians
};

// One piece of a path: an arc turning toward +heading (Left), toward -heading (Right) or a
// straight; `length` in metres, negative when driven in reverse.
enum class Turn { Left, Straight, Right };
struct Segment {
    Turn turn = Turn::Straight;
    double length = 0.0;
};

struct CurvePath {
    std::vector<Segment> segments;
    double length = 0.0;  // sum of the segments' absolute lengths, m
};

// Every candidate path from `from` to `to` with turning radius `radius`, each checked by
// driving it: a candidate that does not end at `to` is left out. Shortest first.
std::vector<CurvePath> curve_paths(const Pose& from, const Pose& to, double radius);
// The shortest of them; its length is 0 and it has no segments when from == to.
CurvePath shortest_curve_path(const Pose& from, const Pose& to, double radius);

// The pose reached after driving `distance` metres (negative: in reverse) of a segment from
// `pose` with turning radius `radius`.
Pose drive(const Pose& pose, Turn turn, double distance, double radius);

// Angle in (-pi, pi].
double wrap_angle(double a);

}  // namespace kb::plan
