#pragma once
// The route planner: finds a way for a car from a layout's start to parked in its finish bay,
// forward and in reverse, keeping a margin from every barrier, and turns it into the route
// the autopilot follows. The search is a hybrid A*: it grows short arcs and straights of the
// car's own turning circle over a grid of positions and headings, guided by the distance to
// the bay round the obstacles, and tries to join the bay with a shortest forward-and-reverse
// curve path whenever it comes near. It stops after a fixed number of steps, never a time,
// and nothing in it is random, so the same layout always gives the same plan.
//
// A plan is made by a PlanJob a little at a time, so a frame can give it a few milliseconds
// and draw on: the job keeps its search between calls, and however its work is cut up the
// plan comes out the same, step for step.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "levels/level_file.h"
#include "planner/obstacle_map.h"
#include "planner/reeds_shepp.h"

namespace kb::plan {

struct PlanSettings {
    CarShape car;
    // The turning circle and the margin from every barrier of each try, in turn: wide turns
    // and margins first, which the autopilot follows most surely; the first that finds a way
    // wins.
    struct Attempt {
        double turn_radius = 4.5;  // m, of the rear axle's circle
        double margin = 0.3;       // m
        bool wider_away = true;    // keep the margin wider away from the bay (far_margin)
    };
    std::vector<Attempt> attempts{{6.0, 0.45, true},  {6.0, 0.32, true}, {5.0, 0.32, true},
                                  {5.0, 0.22, true},  {4.5, 0.22, true}, {4.5, 0.14, true},
                                  {5.0, 0.22, false}, {4.5, 0.14, false}};
    // Added to the margin away from the bay, growing 0.1 m a metre from 5 m out, up to this.
    double far_margin = 0.35;
    // The first of them to try: a prover whose drive of one plan failed asks for the next.
    std::size_t first_attempt = 0;
    int max_steps = 60000;  // nodes expanded per margin
    double step = 1.2;      // m of one arc or straight of the search
    // Target speeds of the route, km/h.
    float forward_speed = 12.0f;
    float turning_speed = 7.0f;
    float reverse_speed = 5.0f;
    float route_spacing = 1.5f;  // m between route points
};

// One pose of a planned path and the gear it is driven in.
struct PathPoint {
    Pose pose;  // rear axle
    bool reverse = false;
};

struct PlanResult {
    bool found = false;
    std::string reason;             // why there is no route, in a player's words
    std::vector<PathPoint> path;    // every 0.1 m, the rear axle's pose
    std::vector<RoutePoint> route;  // what the autopilot follows (the car's centre)
    double length = 0.0;            // m driven
    int gear_changes = 0;
    std::size_t attempt = 0;   // which of the settings' attempts found it
    double turn_radius = 0.0;  // the turning circle it was found with, m
    double margin = 0.0;       // the margin it was found with, m
    double closest = 0.0;      // least gap between the body and any obstacle along it, m
    int steps = 0;             // nodes expanded, over every margin tried
};

// The time a frame gives a plan being made. A slice stops at the first piece of work that ends
// past it, and no piece takes more than a millisecond or two, so a slice keeps within 8 ms.
inline constexpr std::chrono::microseconds kFramePlanBudget{6000};

// A plan being made: started with a layout, worked on by step() or work_for() until done(),
// then its result() read. Every call does a bounded piece of work: a few rows of a grid or one
// node of the search each count as one unit of it, none more than a few milliseconds.
class PlanJob {
  public:
    explicit PlanJob(const LevelLayout& layout, const PlanSettings& settings = {});
    ~PlanJob();
    PlanJob(const PlanJob&) = delete;
    PlanJob& operator=(const PlanJob&) = delete;

    // Does up to `units` units of work; true when the plan is done.
    bool step(int units);
    // Works until `budget` has passed or the plan is done; true when done. The clock only
    // ends the slice (it is read between units): what the plan finds never depends on it.
    bool work_for(std::chrono::microseconds budget);
    // Gives up: the job is done, with no route, and says it was stopped.
    void cancel();

    bool done() const;
    const PlanResult& result() const;  // complete once done()

    // How far it has come, for a progress line: the try being searched (an index into the
    // settings' attempts), how many there are, and the nodes expanded in this try of at most
    // max_steps.
    std::size_t attempt() const;
    std::size_t attempts() const;
    int attempt_steps() const;
    int max_steps() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The whole plan in one call: a PlanJob worked until it is done.
PlanResult plan_route(const LevelLayout& layout, const PlanSettings& settings = {});

}  // namespace kb::plan
