#pragma once
// --plan-levels: plans a route for each level with the route planner, then drives every plan
// found with the autopilot through the real physics, and prints a table of both beside the
// level's own hand-written route: found, planned time, closest gap, the drive's result and
// stars. The level files are only read; they keep their own routes.
#include <memory>
#include <string>
#include <vector>

#include "app/autopilot/autopilot_app.h"
#include "app/autopilot/autopilot_report.h"
#include "planner/route_planner.h"

namespace kb {

class Engine;

// One level's plan, as the table shows it.
struct LevelPlan {
    int level = 0;
    std::string error;  // the level file could not be read
    plan::PlanResult plan;
    double cpu_seconds = 0.0;      // planning time, CPU seconds (re-plans included)
    float planned_seconds = 0.0f;  // the plan's route at its target speeds, with stops
    float hand_seconds = 0.0f;     // the level's own route, the same way (0: none)
};

// The car the autopilot drives (the first of the showroom), as the planner sees it.
plan::CarShape autopilot_car();

// The planner's settings for the autopilot's car.
plan::PlanSettings autopilot_plan_settings();

// Plans one shipped level, from the try `first_attempt` of `settings` on.
LevelPlan plan_level(int level, std::size_t first_attempt = 0,
                     const plan::PlanSettings& settings = autopilot_plan_settings());

// The table: one row per level, then a summary of what was proven and what planning cost.
std::string plan_table(const std::vector<LevelPlan>& plans, const std::vector<LevelRun>& runs);

// Plans `levels` now, then puts the autopilot into the engine to drive every plan found; a
// plan whose drive fails is planned again with the planner's next settings and driven again.
// The table is printed when the last is driven. Exit code 0 when every level was parked.
std::shared_ptr<AutopilotOutcome> install_plan_levels(
    Engine& engine, const std::vector<int>& levels,
    const plan::PlanSettings& settings = autopilot_plan_settings());

}  // namespace kb
