// The autopilot's driver on its own: which way it steers forward and in reverse, how its speed
// plan slows for a stop, and that it stops and asks for the other gear where the route says.
#include <gtest/gtest.h>

#include "app/autopilot/autopilot_report.h"
#include "app/autopilot/route_follower.h"

namespace kb {
namespace {

RoutePoint point(float x, float z, bool reverse = false, float kmh = 10.0f) {
    return {Vec3(x, 0, z), reverse, kmh};
}

TEST(RouteFollower, SteersTowardTheRouteForwardAndInReverse) {
    struct Case {
        const char* what;
        RoutePoint to;
        bool reverse_gear;
        float sign;  // of the steering wanted
    };
    const Case cases[] = {
        {"ahead and to the right", point(3, 10), false, 1},
        {"ahead and to the left", point(-3, 10), false, -1},
        {"straight ahead", point(0, 10), false, 0},
        // Reversing toward a point behind and to the right swings the rear right: the front
        // wheels turn right, as when driving forward.
        {"behind and to the right", point(3, -10, true), true, 1},
        {"behind and to the left", point(-3, -10, true), true, -1},
    };
    for (const Case& c : cases) {
        RouteFollower follower({0, 0}, {c.to});
        CarPose pose;
        pose.reverse_gear = c.reverse_gear;
        const DriveCommand command = follower.update(pose);
        if (c.sign == 0) {
            EXPECT_FLOAT_EQ(command.steer, 0.0f) << c.what;
        } else {
            EXPECT_GT(command.steer * c.sign, 1.0f) << c.what;
        }
        EXPECT_TRUE(command.accelerate) << c.what << ": standing still, it sets off";
        EXPECT_FALSE(command.brake) << c.what;
    }
}

TEST(RouteFollower, SlowsForTheStopAndChangesGearThere) {
    RouteFollower follower({0, 0}, {point(0, 20, false, 15), point(0, 10, true, 4)});
    CarPose pose;
    pose.speed = 15.0f / 3.6f;
    // Far from the stop, at the stretch's speed: no pedal.
    pose.position = {0, 2};
    DriveCommand c = follower.update(pose);
    EXPECT_FALSE(c.accelerate);
    EXPECT_FALSE(c.brake);
    // Close to the stop at that speed: brake.
    pose.position = {0, 18};
    c = follower.update(pose);
    EXPECT_TRUE(c.brake);
    // At the stop, still rolling: brake and no gear change yet.
    pose.position = {0, 19.9f};
    pose.speed = 1.0f;
    c = follower.update(pose);
    EXPECT_TRUE(c.brake);
    EXPECT_FALSE(c.shift);
    // Stopped: the next frames ask for reverse, then reverse backwards.
    pose.speed = 0.0f;
    follower.update(pose);
    c = follower.update(pose);
    EXPECT_TRUE(c.shift);
    pose.reverse_gear = true;
    c = follower.update(pose);
    EXPECT_TRUE(c.accelerate);
    EXPECT_EQ(follower.leg(), 1);
    EXPECT_FALSE(follower.finished());
    // At the end of the route it holds the brake.
    pose.position = {0, 10.1f};
    c = follower.update(pose);
    EXPECT_TRUE(c.done);
    EXPECT_TRUE(c.brake);
}

TEST(RouteFollower, PlansTheTimeOfItsRoute) {
    // 20 m at 18 km/h, a gear change, 10 m at 9 km/h.
    RouteFollower follower({0, 0}, {point(0, 20, false, 18), point(0, 10, true, 9)});
    EXPECT_NEAR(follower.planned_seconds(), 4.0f + 1.0f + 4.0f, 1e-4f);
    RouteFollower empty({0, 0}, {});
    EXPECT_TRUE(empty.finished());
}

TEST(AutopilotReport, NamesTheLevelAndWhatHappened) {
    LevelRun run;
    run.level = 17;
    run.touched = true;
    run.game_seconds = 12.25;
    run.limit_seconds = 40;
    run.closest = 0.0f;
    EXPECT_EQ(run_line(run),
              "level 17: touched a barrier in 12.2 s of game time (limit 40 s), closest barrier "
              "0.00 m, out of the bay by 0.00 m, 0 stars");
    run.error = "the layout has no route";
    EXPECT_EQ(table_row(run), "   17  error: the layout has no route");
    LevelRun done;
    done.level = 1;
    done.finished = true;
    done.game_seconds = 30;
    EXPECT_EQ(table_summary({done, run}, 0.5),
              "1 of 2 levels finished; 42.2 s of game time in 0.50 s of wall time (84 times real "
              "time)");
}

}  // namespace
}  // namespace kb
