/*
 * Plans routes for a list of levels, proves them by letting the autopilot drive them, and prints a
 * table of the outcome. Each level is first planned from its layout file, and all levels with a
 * route are driven in one round. Levels whose drive fails are planned again from the next attempt
 * on and driven in another round, until none is left to retry. The last round prints the table,
 * sets the exit code and asks the engine to quit.
 */
#include "app/autopilot/plan_levels.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "app/autopilot/autopilot.h"
#include "app/autopilot/route_follower.h"
#include "engine/core/engine.h"
#include "world/car_models.h"

namespace kb {

namespace {

// Text beyond 511 characters is cut off, so a very long note loses its end together with the line
// break.
std::string format(const char* pattern, auto... values) {
    char text[512];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

// The process's CPU time: planning runs before the game's frames start, on the one thread.
double cpu_seconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Builds a follower only to ask for its planned time, which makes planned and own routes
// comparable. An empty route gives 0, which plan_table() reads as having no route to compare with.
float route_seconds(const LevelLayout& layout, const std::vector<RoutePoint>& route) {
    if (route.empty()) {
        return 0.0f;
    }
    return RouteFollower(Vec2(layout.start_position.x, layout.start_position.z), route)
        .planned_seconds();
}

// The words are kept to 11 characters at most, the width of the table's drive column.
std::string drive_result(const LevelRun* run) {
    if (run == nullptr) {
        return "not driven";
    }
    if (!run->error.empty()) {
        return "error";
    }
    if (run->finished) {
        return "parked";
    }
    if (run->touched) {
        return "touched";
    }
    return run->timed_out ? "out of time" : "not parked";
}

}  // namespace

// The planner wants half sizes: a body 1.8 m wide gives a half width of 0.9. The wheelbase comes
// from the follower's default settings, so that planning and driving assume the same car.
plan::CarShape autopilot_car() {
    plan::CarShape car;
    const CarModel& model = kCarModels[0];
    car.half_width = 0.5 * model.body.x;
    car.half_length = 0.5 * model.body.z;
    car.wheelbase = FollowerSettings{}.wheelbase;
    return car;
}

plan::PlanSettings autopilot_plan_settings() {
    plan::PlanSettings settings;
    settings.car = autopilot_car();
    return settings;
}

// A layout that cannot be loaded comes back with only its level and error set. A search without
// success is not an error: the plan then has found false and a reason.
LevelPlan plan_level(int level, std::size_t first_attempt, const plan::PlanSettings& given) {
    LevelPlan out;
    out.level = level;
    LevelLayout layout;
    try {
        layout = load_level_file(level_file_path(level), level);
    } catch (const LevelFileError& e) {
        out.error = e.what();
        return out;
    }
    plan::PlanSettings settings = given;
    // Attempts count from zero here, while the printed tables and messages show them from one.
    settings.first_attempt = first_attempt;
    const double started = cpu_seconds();
    out.plan = plan::plan_route(layout, settings);
    out.cpu_seconds = cpu_seconds() - started;
    out.planned_seconds = route_seconds(layout, out.plan.route);
    out.hand_seconds = route_seconds(layout, layout.route);
    return out;
}

// Writes one row for each plan, in one of three forms: an error, no route found, or a route with
// its drive. Totals, planning times and the list of unproven levels follow.
std::string plan_table(const std::vector<LevelPlan>& plans, const std::vector<LevelRun>& runs) {
    std::string out =
        "level  found  plan cpu s  try  turn m  margin m  gears  planned s  own route s  gap m  "
        "drive        game s  closest m  stars  note\n"
        "-----  -----  ----------  ---  ------  --------  -----  ---------  -----------  -----  "
        "-----------  ------  ---------  -----  ----\n";
    int proven = 0;
    int shorter = 0;
    std::vector<double> cpu;
    const LevelPlan* slowest = nullptr;
    std::vector<std::string> unproven;
    for (const LevelPlan& p : plans) {
        // Every plan counts towards the median, also one whose layout failed to load and which
        // therefore took 0 s.
        cpu.push_back(p.cpu_seconds);
        if (slowest == nullptr || p.cpu_seconds > slowest->cpu_seconds) {
            slowest = &p;
        }
        const LevelRun* run = nullptr;
        for (const LevelRun& r : runs) {
            if (r.level == p.level) {
                run = &r;
            }
        }
        if (!p.error.empty()) {
            out += format("%5d  %s\n", p.level, p.error.c_str());
            unproven.push_back(format("%d (%s)", p.level, p.error.c_str()));
            continue;
        }
        const bool parked = run != nullptr && run->finished;
        proven += parked ? 1 : 0;
        std::string note;
        if (!p.plan.found) {
            note = p.plan.reason;
            unproven.push_back(format("%d (no route: %s)", p.level, p.plan.reason.c_str()));
        } else if (!parked) {
            // A route that was found but did not end parked is unproven, whether the drive failed
            // or never took place.
            unproven.push_back(format("%d (the drive %s)", p.level, drive_result(run).c_str()));
        } else if (p.hand_seconds > 0.0f && p.planned_seconds < p.hand_seconds - 0.5f) {
            // Half a second of slack keeps near ties out: against an own route of 30.0 s, a plan
            // of 29.6 s is not noted but one of 29.4 s is.
            note = "shorter than its own route";
            ++shorter;
        }
        if (!p.plan.found) {
            out +=
                format("%5d  %-5s  %10.3f  %8s  %5s  %9s  %11.1f  %5s  %-10s  %6s  %9s  %5s  %s\n",
                       p.level, "no", p.cpu_seconds, "-", "-", "-", p.hand_seconds, "-", "-", "-",
                       "-", "-", note.c_str());
            continue;
        }
        out += format(
            "%5d  %-5s  %10.3f  %3zu  %6.1f  %8.2f  %5d  %9.1f  %11.1f  %5.2f  %-11s  %6.1f  %9.2f "
            " "
            "%5d  %s\n",
            p.level, "yes", p.cpu_seconds, p.plan.attempt + 1, p.plan.turn_radius, p.plan.margin,
            p.plan.gear_changes, p.planned_seconds, p.hand_seconds, p.plan.closest,
            drive_result(run).c_str(), run != nullptr ? run->game_seconds : 0.0,
            run != nullptr ? run->closest : 0.0f, run != nullptr ? run->stars : 0, note.c_str());
    }
    std::sort(cpu.begin(), cpu.end());
    // For an even count the two middle values are averaged: 1, 2, 3 and 10 give 2.5.
    const double median =
        cpu.empty() ? 0.0
                    : (cpu.size() % 2 == 1 ? cpu[cpu.size() / 2]
                                           : 0.5 * (cpu[cpu.size() / 2 - 1] + cpu[cpu.size() / 2]));
    out += format(
        "%d of %zu levels proven (planned, then parked by the autopilot); %d plan%s "
        "shorter than the level's own route\n",
        proven, plans.size(), shorter, shorter == 1 ? " is" : "s are");
    out += format("planning CPU time: median %.3f s, worst %.3f s (level %d)\n", median,
                  slowest != nullptr ? slowest->cpu_seconds : 0.0,
                  slowest != nullptr ? slowest->level : 0);
    if (!unproven.empty()) {
        out += "not proven:";
        for (const std::string& u : unproven) {
            out += " " + u + ";";
        }
        // The last semicolon becomes the line break.
        out.back() = '\n';
    }
    return out;
}

namespace {

// Drives the plans found, a round at a time: a plan whose drive fails is planned again with
// the planner's next, tighter settings, and driven in the next round, until each level is
// parked or the planner has no try left.
struct Prover : std::enable_shared_from_this<Prover> {
    // Held by reference, so the engine must outlive the prover.
    Engine& engine;
    plan::PlanSettings settings;
    std::vector<LevelPlan> plans;
    std::vector<LevelRun> runs;  // the last drive of each level
    std::shared_ptr<AutopilotOutcome> outcome = std::make_shared<AutopilotOutcome>();

    Prover(Engine& e, const plan::PlanSettings& s) : engine(e), settings(s) {}

    // Returns null for a level without a plan. The callers use the result unchecked, because they
    // only pass levels that were planned before.
    LevelPlan* plan_of(int level) {
        for (LevelPlan& p : plans) {
            if (p.level == level) {
                return &p;
            }
        }
        return nullptr;
    }

    // Starts one round with a fresh autopilot object. Every level given must have a plan with a
    // route, which replaces the layout's own.
    void drive(const std::vector<int>& levels) {
        GameObject& object = engine.create_object("Autopilot");
        object.set_keep_across_loads(true);
        auto& pilot = object.add_component<Autopilot>();
        pilot.levels = levels;
        for (int level : levels) {
            pilot.routes[level] = plan_of(level)->plan.route;
        }
        pilot.on_level = [this](const LevelRun& run) {
            const LevelPlan* p = plan_of(run.level);
            std::printf("%s (plan %zu)\n", run_line(run).c_str(), p->plan.attempt + 1);
            std::fflush(stdout);
        };
        // The callback owns a share of the prover. Nothing else keeps it alive once
        // install_plan_levels() has returned, so without this the round would end on a dead
        // object.
        auto self = shared_from_this();
        pilot.on_done = [self, &object](const std::vector<LevelRun>& driven) {
            // The finished autopilot is given up before the next round creates its own.
            self->engine.destroy(object);
            self->after_round(driven);
        };
    }

    // Takes in the results of a round, then either starts another with the levels planned anew or
    // closes the whole run.
    void after_round(const std::vector<LevelRun>& driven) {
        std::vector<int> again;
        for (const LevelRun& run : driven) {
            // A newer drive replaces the older one, so each level has a single run in the table.
            auto kept = std::find_if(runs.begin(), runs.end(),
                                     [&](const LevelRun& r) { return r.level == run.level; });
            if (kept != runs.end()) {
                *kept = run;
            } else {
                runs.push_back(run);
            }
            if (run.finished) {
                continue;
            }
            LevelPlan& p = *plan_of(run.level);
            // The search resumes one past the attempt that just failed: after attempt 0 it begins
            // at 1, so the same settings are not tried twice.
            LevelPlan next = plan_level(run.level, p.plan.attempt + 1, settings);
            // Planning time adds up over the tries: 0.4 s and then 0.7 s show as 1.1 s.
            next.cpu_seconds += p.cpu_seconds;
            if (next.plan.found) {
                std::printf("level %d: planned again with plan %zu (%.3f s of CPU in all)\n",
                            run.level, next.plan.attempt + 1, next.cpu_seconds);
                p = next;
                again.push_back(run.level);
            } else {
                // With no further plan, the failed one and its run stay in the table and only the
                // time spent is added.
                p.cpu_seconds = next.cpu_seconds;
            }
        }
        if (!again.empty()) {
            drive(again);
            // Leaving here keeps the table and the quit for the round after which nothing is
            // retried.
            return;
        }
        std::printf("\n%s", plan_table(plans, runs).c_str());
        std::fflush(stdout);
        bool all = !plans.empty();
        for (const LevelPlan& p : plans) {
            const auto run = std::find_if(runs.begin(), runs.end(),
                                          [&](const LevelRun& r) { return r.level == p.level; });
            // A level that was never driven has no run and fails the whole, as does an empty list
            // of plans.
            all = all && run != runs.end() && run->finished;
        }
        outcome->done = true;
        outcome->exit_code = all ? 0 : 1;
        engine.request_quit();
    }
};

}  // namespace

// All first plans are made here, before the engine runs its frames; only the drives and any
// planning after them happen later. The outcome returned is filled in when the last round ends.
std::shared_ptr<AutopilotOutcome> install_plan_levels(Engine& engine,
                                                      const std::vector<int>& levels,
                                                      const plan::PlanSettings& settings) {
    auto prover = std::make_shared<Prover>(engine, settings);
    std::vector<int> to_drive;
    for (int level : levels) {
        prover->plans.push_back(plan_level(level, 0, settings));
        const LevelPlan& p = prover->plans.back();
        // The joined "no route" text is a temporary that lives until the printf call is over, so
        // its pointer is valid there and must not be kept.
        std::printf("level %d: %s (%.3f s of CPU)\n", level,
                    !p.error.empty() ? p.error.c_str()
                    : p.plan.found   ? "planned"
                                     : ("no route: " + p.plan.reason).c_str(),
                    p.cpu_seconds);
        std::fflush(stdout);
        if (p.plan.found) {
            to_drive.push_back(level);
        }
    }
    if (to_drive.empty()) {
        // Nothing to drive: the table at once, on the first frame.
        prover->after_round({});
    } else {
        prover->drive(to_drive);
    }
    return prover->outcome;
}

}  // namespace kb
