// The route planner on small layouts: the ways it must find (straight in, reversed in, a
// kerbside gap, a gate just wide enough) and the ones it must refuse, each with its reason;
// the curve paths it joins the bay with, checked by driving them.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "levels/level_check.h"
#include "levels/level_footprint.h"
#include "planner/route_planner.h"

namespace kb::plan {
namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(CurvePaths, EveryPathEndsWhereItWasAskedToAndTheShortestIsNoLongerThanTheOthers) {
    // Goals all round the start, facing every way, near and far.
    int checked = 0;
    for (double x : {-9.0, -3.0, -0.5, 0.0, 2.0, 7.5}) {
        for (double y : {-8.0, -1.0, 0.0, 0.7, 4.0}) {
            for (double h : {-2.5, -1.2, 0.0, 0.4, 1.57, 3.1}) {
                const Pose from{1.0, -2.0, 0.3};
                const Pose to{x, y, h};
                const std::vector<CurvePath> paths = curve_paths(from, to, 4.5);
                ASSERT_FALSE(paths.empty()) << x << " " << y << " " << h;
                for (const CurvePath& path : paths) {
                    Pose at = from;
                    for (const Segment& s : path.segments) {
                        at = drive(at, s.turn, s.length, 4.5);
                    }
                    EXPECT_NEAR(at.x, to.x, 1e-3);
                    EXPECT_NEAR(at.y, to.y, 1e-3);
                    EXPECT_NEAR(wrap_angle(at.heading - to.heading), 0.0, 1e-3);
                    EXPECT_GE(path.length + 1e-9, paths.front().length);
                }
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 180);
    // Straight ahead the shortest way is one straight; straight behind, one straight back.
    const CurvePath ahead = shortest_curve_path({0, 0, 0}, {6, 0, 0}, 4.5);
    ASSERT_EQ(ahead.segments.size(), 1u);
    EXPECT_NEAR(ahead.segments[0].length, 6.0, 1e-6);
    const CurvePath behind = shortest_curve_path({0, 0, 0}, {-6, 0, 0}, 4.5);
    ASSERT_EQ(behind.segments.size(), 1u);
    EXPECT_NEAR(behind.segments[0].length, -6.0, 1e-6);
    // A quarter turn to the left is a quarter of the circle.
    const CurvePath quarter = shortest_curve_path({0, 0, 0}, {4.5, 4.5, kPi / 2}, 4.5);
    EXPECT_NEAR(quarter.length, 4.5 * kPi / 2, 1e-6);
}

LevelPiece piece(PieceKind kind, Vec3 position, Vec3 size, float yaw = 0.0f) {
    return {kind, "", position, size, yaw, piece_kind_is_barrier(kind)};
}

// An open lot 24 x 40 m, the car at its south end facing north.
LevelLayout open_lot() {
    LevelLayout l;
    l.level = 1;
    l.start_position = {0, 0, -14};
    l.lot = {{0, 0, 0}, {24, 1, 40}, 0};
    return l;
}

// A bay at the north end, between two parked cars, closed by a wall behind.
LevelLayout straight_bay() {
    LevelLayout l = open_lot();
    l.finish.zone = {{0, 0, 12}, {3.0f, 2, 5.6f}, 0};
    l.pieces.push_back(piece(PieceKind::Wall, {0, 0, 15.1f}, {3.6f, 1, 0.3f}));
    l.pieces.push_back(piece(PieceKind::ParkedCar, {-2.6f, 0, 12}, {1.9f, 1.5f, 4.4f}));
    l.pieces.push_back(piece(PieceKind::ParkedCar, {2.6f, 0, 12}, {1.9f, 1.5f, 4.4f}));
    return l;
}

// A lane just wider than the car with the bay behind the car: only reversing reaches it.
LevelLayout reverse_bay() {
    LevelLayout l = open_lot();
    l.start_position = {0, 0, 4};
    l.finish.zone = {{0, 0, -6}, {3.0f, 2, 5.6f}, 180};
    l.pieces.push_back(piece(PieceKind::Wall, {-1.75f, 0, 2}, {0.3f, 1, 34}));
    l.pieces.push_back(piece(PieceKind::Wall, {1.75f, 0, 2}, {0.3f, 1, 34}));
    l.pieces.push_back(piece(PieceKind::Wall, {0, 0, -9.1f}, {3.2f, 1, 0.3f}));
    return l;
}

// A kerbside gap between two parked cars along the east kerb, entered from its west side.
LevelLayout parallel_gap() {
    LevelLayout l = open_lot();
    l.start_position = {-2, 0, -14};
    l.finish.zone = {{6.5f, 0, 2}, {2.6f, 2, 8.4f}, 0};
    l.finish.entry = BayEntry::Left;
    l.pieces.push_back(piece(PieceKind::Kerb, {8.15f, 0, 2}, {0.3f, 0.35f, 30}));
    l.pieces.push_back(piece(PieceKind::ParkedCar, {6.6f, 0, 8.7f}, {1.9f, 1.5f, 4.6f}));
    l.pieces.push_back(piece(PieceKind::ParkedCar, {6.6f, 0, -4.7f}, {1.9f, 1.5f, 4.6f}));
    return l;
}

// A wall across the lot with a gate `width` metres wide on the way to the bay.
LevelLayout gate(float width) {
    LevelLayout l = straight_bay();
    const float half = 0.5f * width;
    const float side = 12.0f - half;
    l.pieces.push_back(piece(PieceKind::Wall, {-half - 0.5f * side, 0, 0}, {side, 1, 0.3f}));
    l.pieces.push_back(piece(PieceKind::Wall, {half + 0.5f * side, 0, 0}, {side, 1, 0.3f}));
    return l;
}

// The straight bay with walls on its two open sides too.
LevelLayout boxed_in() {
    LevelLayout l = straight_bay();
    l.pieces.push_back(piece(PieceKind::Wall, {0, 0, 8.9f}, {6.0f, 1, 0.3f}));
    return l;
}

// The route ends in the bay; every point keeps the car's centre on the lot.
void expect_sound_route(const LevelLayout& layout, const PlanResult& plan) {
    ASSERT_FALSE(plan.route.empty());
    LevelLayout with_route = layout;
    with_route.route = plan.route;
    for (const std::string& fault : check_layout(with_route)) {
        EXPECT_TRUE(fault.find("route") == std::string::npos) << fault;
    }
    // The planned path's last pose parks the car under the rule, by its footprint.
    const ObstacleMap map(layout, PlanSettings{}.car);
    const Footprint body = map.body(plan.path.back().pose);
    const Footprint inner =
        zone_footprint_in(bay_inner_zone(layout.finish), zone_footprint(layout.finish.zone));
    EXPECT_LE(overhang(body, inner), 0.05f);
    EXPECT_GE(plan.closest, plan.margin - 1e-3);
}

TEST(RoutePlanner, FindsTheWayInEveryLayoutThatHasOne) {
    struct Case {
        const char* name;
        LevelLayout layout;
        bool reverses;  // the way in needs the reverse gear
    };
    const Case cases[] = {
        {"straight bay", straight_bay(), false},
        {"reverse bay", reverse_bay(), true},
        {"parallel gap", parallel_gap(), true},
        {"gate just wide enough", gate(2.4f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlanResult plan = plan_route(c.layout);
        ASSERT_TRUE(plan.found) << plan.reason;
        EXPECT_TRUE(plan.reason.empty());
        expect_sound_route(c.layout, plan);
        bool reverses = false;
        for (const RoutePoint& p : plan.route) {
            reverses = reverses || p.reverse;
        }
        if (c.reverses) {
            EXPECT_TRUE(reverses);
        }
        // Stops come only where the gear changes: every change is counted.
        int changes = plan.route.front().reverse ? 1 : 0;
        for (std::size_t i = 1; i < plan.route.size(); ++i) {
            changes += plan.route[i].reverse != plan.route[i - 1].reverse ? 1 : 0;
        }
        EXPECT_EQ(changes, plan.gear_changes);
    }
}

TEST(RoutePlanner, SaysClearlyWhenThereIsNoWay) {
    struct Case {
        const char* name;
        LevelLayout layout;
        const char* reason;
    };
    const Case cases[] = {
        {"gate too narrow", gate(1.7f), "no way from the start to the bay is wide enough"},
        {"finish boxed in", boxed_in(), "no way from the start to the bay is wide enough"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlanResult plan = plan_route(c.layout);
        EXPECT_FALSE(plan.found);
        EXPECT_TRUE(plan.route.empty());
        EXPECT_NE(plan.reason.find(c.reason), std::string::npos) << plan.reason;
    }
    // A bay narrower than the car, and a start inside a wall, are named for what they are.
    LevelLayout narrow_bay = straight_bay();
    narrow_bay.pieces[1].position.x = -1.8f;
    narrow_bay.pieces[2].position.x = 1.8f;
    EXPECT_NE(plan_route(narrow_bay).reason.find("does not fit in the bay"), std::string::npos);
    LevelLayout walled_start = straight_bay();
    walled_start.pieces.push_back(piece(PieceKind::Wall, {0, 0, -14}, {4, 1, 0.3f}));
    EXPECT_EQ(plan_route(walled_start).reason, "the car's start touches a barrier");
    walled_start.pieces.back().position.z = -11.8f;  // 0.05 m ahead of the car's nose
    EXPECT_EQ(plan_route(walled_start).reason, "the car starts less than 0.14 m from a barrier");
    // A lot too large for the planner's grids is refused before any is made.
    LevelLayout huge = straight_bay();
    huge.lot.size = {4000, 1, 4000};
    EXPECT_EQ(plan_route(huge).reason, "the lot is too large to plan: at most 120 m a side");
}

TEST(RoutePlanner, TheSameLayoutGivesTheSamePlan) {
    const PlanResult a = plan_route(parallel_gap());
    const PlanResult b = plan_route(parallel_gap());
    ASSERT_TRUE(a.found);
    ASSERT_EQ(a.route.size(), b.route.size());
    for (std::size_t i = 0; i < a.route.size(); ++i) {
        EXPECT_EQ(a.route[i].position, b.route[i].position);
        EXPECT_EQ(a.route[i].reverse, b.route[i].reverse);
    }
    EXPECT_EQ(a.steps, b.steps);
}

void expect_same_plan(const PlanResult& a, const PlanResult& b) {
    EXPECT_EQ(a.found, b.found);
    EXPECT_EQ(a.reason, b.reason);
    EXPECT_EQ(a.steps, b.steps);
    EXPECT_EQ(a.attempt, b.attempt);
    EXPECT_EQ(a.gear_changes, b.gear_changes);
    EXPECT_EQ(a.length, b.length);
    EXPECT_EQ(a.closest, b.closest);
    ASSERT_EQ(a.path.size(), b.path.size());
    for (std::size_t i = 0; i < a.path.size(); ++i) {
        EXPECT_EQ(a.path[i].pose.x, b.path[i].pose.x) << i;
        EXPECT_EQ(a.path[i].pose.y, b.path[i].pose.y) << i;
        EXPECT_EQ(a.path[i].pose.heading, b.path[i].pose.heading) << i;
        EXPECT_EQ(a.path[i].reverse, b.path[i].reverse) << i;
    }
    ASSERT_EQ(a.route.size(), b.route.size());
    for (std::size_t i = 0; i < a.route.size(); ++i) {
        EXPECT_EQ(a.route[i].position, b.route[i].position) << i;
        EXPECT_EQ(a.route[i].reverse, b.route[i].reverse) << i;
        EXPECT_EQ(a.route[i].speed_kmh, b.route[i].speed_kmh) << i;
    }
}

TEST(PlanJob, PlansTheSameRouteInOneGoAndInSlicesOfAnySize) {
    struct Case {
        const char* name;
        LevelLayout layout;
    };
    const Case cases[] = {
        {"straight bay", straight_bay()}, {"reverse bay", reverse_bay()},
        {"parallel gap", parallel_gap()}, {"gate just wide enough", gate(2.4f)},
        {"gate too narrow", gate(1.7f)},  {"finish boxed in", boxed_in()},
    };
    bool crossed_tries = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlanResult whole = plan_route(c.layout);
        crossed_tries = crossed_tries || (whole.found && whole.attempt > 0);
        for (const int units : {1, 7, 250}) {
            SCOPED_TRACE(units);
            PlanJob job(c.layout);
            std::size_t last_attempt = job.attempt();
            int slices = 0;
            while (!job.step(units)) {
                ++slices;
                // The progress it shows only goes forward and stays within the settings.
                EXPECT_GE(job.attempt(), last_attempt);
                EXPECT_LT(job.attempt(), job.attempts());
                EXPECT_LE(job.attempt_steps(), job.max_steps());
                last_attempt = job.attempt();
            }
            if (units == 1) {
                EXPECT_GT(slices, whole.steps);  // every node of the search was its own slice
            }
            expect_same_plan(job.result(), whole);
        }
        // Slices cut by the clock, however short, make the same plan too.
        PlanJob timed(c.layout);
        while (!timed.work_for(std::chrono::microseconds(20))) {
        }
        expect_same_plan(timed.result(), whole);
    }
    EXPECT_TRUE(crossed_tries) << "no case carried its search over from one try to the next";
}

TEST(PlanJob, ACancelledPlanStopsWithNoRouteAndSaysSo) {
    PlanJob job(parallel_gap());
    EXPECT_FALSE(job.step(20));
    job.cancel();
    EXPECT_TRUE(job.done());
    EXPECT_FALSE(job.result().found);
    EXPECT_TRUE(job.result().route.empty());
    EXPECT_EQ(job.result().reason, "the planning was stopped");
    // Nothing more happens to it.
    EXPECT_TRUE(job.step(1000));
    EXPECT_TRUE(job.work_for(std::chrono::microseconds(1000)));
    EXPECT_FALSE(job.result().found);
    // A finished plan is not undone by a late cancel.
    PlanJob finished(straight_bay());
    while (!finished.step(100)) {
    }
    finished.cancel();
    EXPECT_TRUE(finished.result().found);
    EXPECT_FALSE(finished.result().route.empty());
}

}  // namespace
}  // namespace kb::plan
