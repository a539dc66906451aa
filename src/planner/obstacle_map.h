#pragma once
// What stands in the car's way on a layout, for the route planner: every barrier and solid
// piece of scenery as a rectangle on the ground, the lot's edge walls, and a grid of the
// distance from each point of the lot to the nearest of them.
#include <vector>

#include "levels/level_file.h"
#include "levels/level_footprint.h"
#include "planner/reeds_shepp.h"

namespace kb::plan {

// The car the planner moves: its body's footprint and how it steers. Poses the planner
// searches are of the rear axle, the point a car turns about, facing along the car.
struct CarShape {
    double half_width = 0.875;
    double half_length = 2.0;
    double wheelbase = 2.6;  // m; the body's centre lies half of it ahead of the rear axle
};

// A layout's world (x, z) and yaw in degrees in the planner's frame, and back.
Pose to_plan(const Vec2& position, float yaw_degrees);
float yaw_degrees_of(double heading);

class ObstacleMap {
  public:
    ObstacleMap(const LevelLayout& layout, const CarShape& car);

    const CarShape& car() const { return car_; }
    // The body's footprint with the rear axle at `pose`.
    Footprint body(const Pose& pose) const;
    // True when the body at `pose`, grown by `margin` on every side, touches nothing.
    bool free(const Pose& pose, double margin) const;
    // The least gap between the body at `pose` and anything in the way, m (exact).
    double gap(const Pose& pose) const;
    // Distance from a ground point to the nearest obstacle, m, from the grid (a coarse guide;
    // 0 outside the lot, at most 5 m).
    double distance_at(double x, double y) const;

    // The grid every search of this map shares.
    double cell() const { return cell_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    double min_x() const { return min_x_; }
    double min_y() const { return min_y_; }
    bool cell_of(double x, double y, int& column, int& row) const;

    // The largest lot the planner takes, m a side: its grids grow with the lot's area.
    static constexpr double kMaxLotSide = 120.0;

  private:
    struct Box {
        Footprint print;
        Vec2 corners[4];
        Vec2 axes[2];
        double radius = 0.0;  // of the circle round it
    };
    static bool touches(const Box& box, const Footprint& f, double reach, const Vec2 corners[4],
                        const Vec2 axes[2]);
    CarShape car_;
    std::vector<Box> boxes_;
    double cell_ = 0.25;
    int columns_ = 0;
    int rows_ = 0;
    double min_x_ = 0.0;
    double min_y_ = 0.0;
    std::vector<float> distance_;
    // Which boxes lie near each square of the lot (kBucket a side), for the collision test.
    int buckets_x_ = 0;
    int buckets_y_ = 0;
    std::vector<std::vector<int>> buckets_;
};

}  // namespace kb::plan
