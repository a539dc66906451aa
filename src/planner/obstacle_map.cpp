/*
 * Turns a level layout into solid boxes on the ground plane and answers whether the car's body
 * fits at a pose. The constructor prepares what the queries share: the boxes, a grid of distances
 * to the nearest one, and coarse squares listing the boxes in them. A fit query first reads the
 * grid, which settles poses well clear of everything, and only then tests the boxes of nearby
 * squares exactly; the gap query measures against every box. Footprints use yaw in degrees and
 * poses a heading in radians, so the conversions here must stay each other's inverse.
 */
#include "planner/obstacle_map.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kb::plan {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kLotWallThickness = 0.3f;  // as the layout builder makes them
// Distances past this are not needed (the widest car with the widest margin reaches less far
// from its centre), so the grid keeps none greater.
constexpr double kFarEnough = 5.0;
// The side of the squares that list the boxes near them, m.
constexpr double kBucket = 4.0;

// Corner 0 is joined to corner 1 along the rectangle's x and to corner 3 along its z; the edge
// vectors taken in the constructor and in free depend on this order.
void corners_of(const Footprint& f, Vec2 out[4]) {
    const float yaw = glm::radians(f.yaw);
    const Vec2 along_z(std::sin(yaw), std::cos(yaw));
    const Vec2 along_x(std::cos(yaw), -std::sin(yaw));
    const Vec2 x = along_x * f.half_size.x;
    const Vec2 z = along_z * f.half_size.y;
    out[0] = f.center - x - z;
    out[1] = f.center + x - z;
    out[2] = f.center + x + z;
    out[3] = f.center - x + z;
}

// Only the order of the projections matters, so the axis need not have unit length. Touching
// counts as not apart.
bool apart_on(const Vec2 a[4], const Vec2 b[4], const Vec2& axis) {
    float amin = std::numeric_limits<float>::max(), amax = -amin;
    float bmin = amin, bmax = -amin;
    for (int i = 0; i < 4; ++i) {
        const float pa = glm::dot(a[i], axis);
        const float pb = glm::dot(b[i], axis);
        amin = std::min(amin, pa);
        amax = std::max(amax, pa);
        bmin = std::min(bmin, pb);
        bmax = std::max(bmax, pb);
    }
    return amax < bmin || bmax < amin;
}

// Distance from a point to a turned rectangle, 0 inside.
double point_box(const Footprint& f, const Vec2& p) {
    const float yaw = glm::radians(f.yaw);
    const Vec2 d = p - f.center;
    const float lx = d.x * std::cos(yaw) - d.y * std::sin(yaw);
    const float lz = d.x * std::sin(yaw) + d.y * std::cos(yaw);
    // Within the rectangle's span an axis adds nothing, so beside a side the result is the
    // straight distance, and past a corner the diagonal one: 3 m and 4 m over give 5 m.
    const float ox = std::max(0.0f, std::fabs(lx) - f.half_size.x);
    const float oz = std::max(0.0f, std::fabs(lz) - f.half_size.y);
    return std::hypot(ox, oz);
}

bool solid(PieceKind kind) {
    return kind != PieceKind::Ramp;  // a ramp is driven over; everything else stops the car
}

}  // namespace

Pose to_plan(const Vec2& position, float yaw_degrees) {
    // Yaw runs from +z toward +x, while heading runs from plan x toward plan y, which is world z.
    // Hence the subtraction from a quarter turn: yaw 0 becomes heading 90 degrees, and yaw 90
    // becomes 0.
    return {position.x, position.y, wrap_angle(kPi / 2.0 - glm::radians(double(yaw_degrees)))};
}

float yaw_degrees_of(double heading) {
    return static_cast<float>(glm::degrees(wrap_angle(kPi / 2.0 - heading)));
}

ObstacleMap::ObstacleMap(const LevelLayout& layout, const CarShape& car) : car_(car) {
    std::vector<Footprint> prints;
    for (const LevelPiece& piece : layout.pieces) {
        if (solid(piece.kind)) {
            prints.push_back(zone_footprint(LevelZone{piece.position, piece.size, piece.yaw}));
        }
    }
    const Footprint lot = zone_footprint(layout.lot);
    const float hx = lot.half_size.x;
    const float hz = lot.half_size.y;
    // Moving each wall in by half its thickness puts its outer face on the lot's edge: with a half
    // size of 10 m the wall is centred at 9.85 and fills 9.7 to 10.
    const float t = 0.5f * kLotWallThickness;
    const LevelZone walls[4] = {
        {{0.0f, 0.0f, hz - t}, {2.0f * hx, 1.0f, kLotWallThickness}, 0.0f},
        {{0.0f, 0.0f, -hz + t}, {2.0f * hx, 1.0f, kLotWallThickness}, 0.0f},
        {{hx - t, 0.0f, 0.0f}, {kLotWallThickness, 1.0f, 2.0f * hz}, 0.0f},
        {{-hx + t, 0.0f, 0.0f}, {kLotWallThickness, 1.0f, 2.0f * hz}, 0.0f},
    };
    for (const LevelZone& wall : walls) {
        // The walls are laid out in the lot's own frame, so they turn and move with it.
        prints.push_back(zone_footprint_in(wall, lot));
    }
    for (const Footprint& f : prints) {
        Box box;
        box.print = f;
        corners_of(f, box.corners);
        // Two perpendicular edges give the box's two separating axes. They are worked out once
        // here because touches needs them for each pose tested.
        const Vec2 e0 = box.corners[1] - box.corners[0];
        const Vec2 e1 = box.corners[3] - box.corners[0];
        box.axes[0] = Vec2(-e0.y, e0.x);
        box.axes[1] = Vec2(-e1.y, e1.x);
        box.radius = glm::length(f.half_size);
        boxes_.push_back(box);
    }

    // The distance grid covers the lot's bounding rectangle.
    Vec2 lot_corners[4];
    corners_of(lot, lot_corners);
    double max_x = -1e9, max_y = -1e9;
    min_x_ = 1e9;
    min_y_ = 1e9;
    for (const Vec2& c : lot_corners) {
        min_x_ = std::min(min_x_, double(c.x));
        min_y_ = std::min(min_y_, double(c.y));
        max_x = std::max(max_x, double(c.x));
        max_y = std::max(max_y, double(c.y));
    }
    // At least one cell each way keeps the upper clamp limits below from going negative.
    columns_ = std::max(1, static_cast<int>(std::ceil((max_x - min_x_) / cell_)));
    rows_ = std::max(1, static_cast<int>(std::ceil((max_y - min_y_) / cell_)));
    // Distances are kept up to kFarEnough: each box updates only the cells that near it.
    distance_.assign(static_cast<std::size_t>(columns_) * rows_, 0.0f);
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < columns_; ++c) {
            const Vec2 p(min_x_ + (c + 0.5) * cell_, min_y_ + (r + 0.5) * cell_);
            // Cells centred outside the lot start at 0 and so can never pass as clear; those
            // inside start at the cap and are only lowered from there.
            distance_[static_cast<std::size_t>(r) * columns_ + c] =
                point_box(lot, p) > 0.0 ? 0.0f : static_cast<float>(kFarEnough);
        }
    }
    buckets_x_ = std::max(1, static_cast<int>(std::ceil((max_x - min_x_) / kBucket)));
    buckets_y_ = std::max(1, static_cast<int>(std::ceil((max_y - min_y_) / kBucket)));
    buckets_.assign(static_cast<std::size_t>(buckets_x_) * buckets_y_, {});
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        const Box& box = boxes_[i];
        // The box's own bounds (not the circle round it, which for a long wall along the
        // lot's edge would cover the whole lot): no cell beyond them is nearer than kFarEnough.
        Vec2 lo = box.corners[0];
        Vec2 hi = box.corners[0];
        for (const Vec2& corner : box.corners) {
            lo = glm::min(lo, corner);
            hi = glm::max(hi, corner);
        }
        // The bounds are widened by kFarEnough, since a box can lower cells up to that distance
        // away, then clamped to the grid.
        const int c0 = std::clamp(
            static_cast<int>(std::floor((lo.x - kFarEnough - min_x_) / cell_)), 0, columns_ - 1);
        const int c1 = std::clamp(
            static_cast<int>(std::floor((hi.x + kFarEnough - min_x_) / cell_)), 0, columns_ - 1);
        const int r0 = std::clamp(
            static_cast<int>(std::floor((lo.y - kFarEnough - min_y_) / cell_)), 0, rows_ - 1);
        const int r1 = std::clamp(
            static_cast<int>(std::floor((hi.y + kFarEnough - min_y_) / cell_)), 0, rows_ - 1);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                const Vec2 p(min_x_ + (c + 0.5) * cell_, min_y_ + (r + 0.5) * cell_);
                float& d = distance_[static_cast<std::size_t>(r) * columns_ + c];
                // Keeping the minimum makes the result independent of the order of the boxes.
                d = std::min(d, static_cast<float>(point_box(box.print, p)));
            }
        }
        // No widening here: a box is listed just in the squares its bounds reach, and free widens
        // its own search instead.
        const int b0 =
            std::clamp(static_cast<int>(std::floor((lo.x - min_x_) / kBucket)), 0, buckets_x_ - 1);
        const int b1 =
            std::clamp(static_cast<int>(std::floor((hi.x - min_x_) / kBucket)), 0, buckets_x_ - 1);
        const int s0 =
            std::clamp(static_cast<int>(std::floor((lo.y - min_y_) / kBucket)), 0, buckets_y_ - 1);
        const int s1 =
            std::clamp(static_cast<int>(std::floor((hi.y - min_y_) / kBucket)), 0, buckets_y_ - 1);
        for (int sy = s0; sy <= s1; ++sy) {
            for (int bx = b0; bx <= b1; ++bx) {
                buckets_[static_cast<std::size_t>(sy) * buckets_x_ + bx].push_back(
                    static_cast<int>(i));
            }
        }
    }
}

Footprint ObstacleMap::body(const Pose& pose) const {
    // A pose's point lies half a wheelbase behind the body's centre, so with a 2.6 m wheelbase the
    // centre is 1.3 m ahead along the heading.
    const double ahead = 0.5 * car_.wheelbase;
    const Vec2 center(pose.x + ahead * std::cos(pose.heading),
                      pose.y + ahead * std::sin(pose.heading));
    return {center, Vec2(car_.half_width, car_.half_length), yaw_degrees_of(pose.heading)};
}

bool ObstacleMap::cell_of(double x, double y, int& column, int& row) const {
    // Floor, not a bare cast, which would round -0.5 to 0 and accept a point just outside the
    // grid.
    column = static_cast<int>(std::floor((x - min_x_) / cell_));
    row = static_cast<int>(std::floor((y - min_y_) / cell_));
    return column >= 0 && row >= 0 && column < columns_ && row < rows_;
}

double ObstacleMap::distance_at(double x, double y) const {
    int c = 0, r = 0;
    if (!cell_of(x, y, c, r)) {
        // Zero off the grid means free cannot take its early exit there and goes on to the exact
        // tests.
        return 0.0;
    }
    return distance_[static_cast<std::size_t>(r) * columns_ + c];
}

bool ObstacleMap::free(const Pose& pose, double margin) const {
    Footprint f = body(pose);
    // The margin is added to the half sizes, so it widens the body by that much on every side.
    f.half_size += Vec2(static_cast<float>(margin));
    const double reach = glm::length(f.half_size);
    // Far from everything by the grid (allowing for its coarseness): nothing to test.
    if (distance_at(f.center.x, f.center.y) > reach + cell_) {
        return true;
    }
    Vec2 corners[4];
    corners_of(f, corners);
    const Vec2 e0 = corners[1] - corners[0];
    const Vec2 e1 = corners[3] - corners[0];
    const Vec2 axes[2] = {Vec2(-e0.y, e0.x), Vec2(-e1.y, e1.x)};
    // Searches every square within the body's reach. A box listed in several of them may be tested
    // more than once, which costs time but cannot change the answer.
    const int b0 = std::clamp(static_cast<int>(std::floor((f.center.x - reach - min_x_) / kBucket)),
                              0, buckets_x_ - 1);
    const int b1 = std::clamp(static_cast<int>(std::floor((f.center.x + reach - min_x_) / kBucket)),
                              0, buckets_x_ - 1);
    const int s0 = std::clamp(static_cast<int>(std::floor((f.center.y - reach - min_y_) / kBucket)),
                              0, buckets_y_ - 1);
    const int s1 = std::clamp(static_cast<int>(std::floor((f.center.y + reach - min_y_) / kBucket)),
                              0, buckets_y_ - 1);
    for (int sy = s0; sy <= s1; ++sy) {
        for (int bx = b0; bx <= b1; ++bx) {
            for (const int i : buckets_[static_cast<std::size_t>(sy) * buckets_x_ + bx]) {
                if (touches(boxes_[static_cast<std::size_t>(i)], f, reach, corners, axes)) {
                    return false;
                }
            }
        }
    }
    return true;
}

bool ObstacleMap::touches(const Box& box, const Footprint& f, double reach, const Vec2 corners[4],
                          const Vec2 axes[2]) {
    {
        // Two circles that do not meet rule out contact cheaply, before any corners are projected.
        if (glm::length(box.print.center - f.center) > reach + box.radius) {
            return false;
        }
        // The rectangles meet only if none of the four edge directions separates them; the first
        // that does ends the test.
        if (!apart_on(corners, box.corners, axes[0]) && !apart_on(corners, box.corners, axes[1]) &&
            !apart_on(corners, box.corners, box.axes[0]) &&
            !apart_on(corners, box.corners, box.axes[1])) {
            return true;
        }
    }
    return false;
}

double ObstacleMap::gap(const Pose& pose) const {
    const Footprint f = body(pose);
    double least = 1e9;
    // Measures the body without margin against every box, as the grid is too coarse and capped for
    // an exact figure. The lot's walls are always in the list, so it is never empty.
    for (const Box& box : boxes_) {
        least = std::min(least, double(footprint_gap(f, box.print)));
    }
    return least;
}

}  // namespace kb::plan
